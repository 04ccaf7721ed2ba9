// An image toolkit's pixels handed to the banded PNG encoder (toolkit/png),
// for the pages of a make and the toolkit's own save.
#pragma once

#include "toolkit/png/PngEncoder.h"

namespace ornivel {

class QuorImageToolKit;

// Starts encoding the image as a PNG file on the pool. The image must stay
// alive and unchanged until the encoding has finished or is destroyed. An
// image without pixels, or not of 32 bits per pixel, gives an encoding whose
// Finish is nullopt.
PngEncoding StartPngEncoding(const QuorImageToolKit& image, WorkerPool& pool);

}  // namespace ornivel
