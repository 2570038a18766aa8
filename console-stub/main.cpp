// Ships beside the library and deliberately does nothing: no arguments read,
// no streams touched, status 0.
int main() {
    return 0;
}
