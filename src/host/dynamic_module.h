// Loading a module of the program's (a shared object beside it) and finding its entry point.
#pragma once

#include <string>

namespace vurmat::host {

// Returns the path of file_name in the running program's folder, or file_name itself (the
// loader's own search) when the program's path cannot be read.
std::string DynamicModuleBesideProgram(const char* file_name);

// Loads the shared object at path with every symbol bound at once (a symbol it needs that the
// program lacks fails here, not in the middle of a run) and returns the address of symbol;
// the object stays loaded until the process ends. On failure returns nullptr and sets error
// to the loader's message, or to "PATH has no SYMBOL".
void* OpenDynamicModule(const std::string& path, const char* symbol, std::string& error);

}  // namespace vurmat::host
