/* The smallest program of a Windows build. The test command runs it under Wine
   to learn whether this machine can start the build's programs at all: only a
   program of the build's own kind tells, since Debian's wine wrapper answers
   "wine --version" with 64-bit Wine when 32-bit Wine is missing. */
#include <stdio.h>

int main(void) {
  puts("wine-check: started");
  return 0;
}
