// Writes step_kernel_table.cpp: the step kernel as BuildStepKernel computes it, as C++ source.
// Usage: make_step_kernel OUT.cpp
#include <cstdio>
#include <exception>
#include <fstream>

#include "pc/step_kernel/step_kernel.h"

// Exits with 2 for a wrong argument count, 1 when building or writing fails and 0 on success, so a
// build step can stop on failure.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_step_kernel OUT.cpp\n");
    return 2;
  }
  try {
    // Built before the output is opened, so an exception here leaves an existing file as it was.
    const std::vector<int16_t> kernel = vurmat::pc::BuildStepKernel();
    std::ofstream out(argv[1], std::ios::binary);
    out << "// Written by make_step_kernel at build time; not to be edited.\n"
           "#include \"pc/step_kernel/step_kernel.h\"\n\n"
           "namespace vurmat::pc {\n\n"
           "const std::array<int16_t, kStepKernelSize> kStepKernel = {\n";
    // One line of output per phase; the table's size is a multiple of kStepTaps, so the inner loop
    // stays in range.
    for (size_t row = 0; row < kernel.size(); row += vurmat::pc::kStepTaps) {
      for (size_t j = row; j < row + vurmat::pc::kStepTaps; ++j) out << kernel[j] << ',';
      out << '\n';
    }
    out << "};\n\n}  // namespace vurmat::pc\n";
    // Closing flushes the buffered text, so the test below also catches a late write error.
    out.close();
    if (!out) {
      std::fprintf(stderr, "make_step_kernel: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_step_kernel: %s\n", e.what());
    return 1;
  }
  return 0;
}
