// The public header on its own, in the oldest language mode it promises.
#include <korvane/date_parser.h>
