// Placeholder entry point until the terminal backend lands.
#include <cstdio>

int main() {
  std::fputs("fingerfall: the terminal backend is not built yet\n", stderr);
  return 1;
}
