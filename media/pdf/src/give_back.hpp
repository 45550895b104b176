#pragma once

#include "media/pdf/pdf_objects.hpp"

namespace media::pdf {

// Empties a buffer and hands the memory it held back to the kernel at once. The allocator keeps
// freed blocks below its mapping threshold for later use (a page's picture stream usually is
// one), so while the file is assembled, a picture copied into it and freed would otherwise stay
// in the process, and the pictures and the file would be held side by side in full.
void give_back(Bytes& bytes);

}  // namespace media::pdf
