// Placeholders of the projected kinds whose drawings are not written yet.
// Each kind is drawn by its own file (mdiSEITE2_SONDIERUNG.cpp and so on);
// when that file defines the member, its placeholder here goes.

#include "sections/mdiSEITE2.h"

// drawn by its own file
void mdiSEITE2::VUNO(int16_t, float, int16_t, int16_t, float) {}

// drawn by its own file
void mdiSEITE2::VINC(int16_t, float, float, int16_t, int16_t, int16_t, float, float) {}

// drawn by its own file
void mdiSEITE2::GANGLINIEN(int16_t, float, int16_t, int16_t, int16_t) {}

// drawn by its own file
void mdiSEITE2::PUNKTMARK(int16_t, float, int16_t, int16_t, const vb::Variant&) {}
