// Owners of FreeImage's handles: a bitmap and a memory stream, each released
// by FreeImage's own call when its owner goes, so that no path frees one by
// hand or forgets to. Raw handles are still what FreeImage's calls take
// (get()), and release() hands one to code that takes it over.
#pragma once

#include <memory>
#include <string_view>

struct FIBITMAP;
struct FIMEMORY;

namespace ornivel::platform {

struct BitmapRelease {
  void operator()(FIBITMAP* bitmap) const;
};
struct MemoryRelease {
  void operator()(FIMEMORY* memory) const;
};

using BitmapHandle = std::unique_ptr<FIBITMAP, BitmapRelease>;
using MemoryHandle = std::unique_ptr<FIMEMORY, MemoryRelease>;

// A read-only memory stream over bytes that must outlive it; empty when
// FreeImage cannot open one.
MemoryHandle OpenMemoryView(std::string_view bytes);

}  // namespace ornivel::platform
