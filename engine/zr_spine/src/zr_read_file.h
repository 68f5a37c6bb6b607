#pragma once

// The skeleton runtime's file hook: the whole file at path (relative to the
// data folder) in a NUL-terminated buffer allocated with malloc, which the
// caller frees with free; its size without the NUL goes to *length unless
// length is null. A file that cannot be read gives an empty buffer and length 0.
char* zr_readFile(const char* path, int* length);
