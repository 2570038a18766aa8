// A library of the parent's own: its type shows what BUILD_SHARED_LIBS means
// in the parent after embedding.
int parentOwn() {
    return 0;
}
