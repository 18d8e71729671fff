// PluginClasses.cpp -- every plug-in class wrapper, compiled once in the program whether the
// program uses it or not. A wrapper finds each of its slots by key when it is compiled, so
// compiled here, every key that any wrapper names is one of the table's, and a misspelt key
// stops the build. The streams' shared calls are members of a class template, compiled only
// where they are called, so both streams are compiled whole here.
#include "GZipFileWQX.h"
#include "MacAliasWQX.h"
#include "ZLibCompressWQX.h"
#include "ZLibDecompressWQX.h"

template class ZLibStreamWQX<ZLibCompressWQX>;
template class ZLibStreamWQX<ZLibDecompressWQX>;
