// vxhost: drives the vxregis driver as the host does.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::fprintf(stderr, "usage: vxhost run SCRIPT\n");
  return 2;
}
