/* Preloaded into quillon-convert by its tests: the first getrandom() of a
 * process always gives the same bytes, so a test can learn a temporary's
 * name from one run and plant a link at it before the next. Later calls
 * give other bytes, as a real source would after a collision. */
#include <stddef.h>
#include <string.h>
#include <sys/types.h>

ssize_t getrandom(void* buffer, size_t length, unsigned int flags) {
    static unsigned char calls;
    (void)flags;
    memset(buffer, 'q' + calls, length);
    ++calls;
    return (ssize_t)length;
}
