#pragma once

#include <cstddef>

namespace shell {

// The main window's menus and menu items (separators included), named as the
// window names them, in the order of its menu bar.
enum class Menuepunkt {
    mnuDATEI,
    mnuNEU,
    mnuOEFFNEN,
    mnuAUSWAHL,
    mnuTRENN0,
    mnuEXPIMP,
    mnuEXPINF,
    mnuLOESCHEN,
    mnuSCHLIESSEN,
    mnuTRENN1,
    mnuSPEICHERN,
    mnuBEENDEN,
    mnuAUSWERTEN,
    mnuEINGABEGRAFIK,
    mnuBERECHNEN,
    mnuMBERECHNEN,
    mnuFBERECHNEN,
    mnuNEUBERECHNEN,
    mnuEXTRAS,
    mnuVVORGABEN,
    mnuVEVORGABEN,
    mnuTRENN2,
    mnuWERKZEUGE,
    mnuTEXT,
    mnuPOLYGON,
    mnuKREIS,
    mnuKOMPRIMIEREN,
    mnuFRAGEZEICHEN,
    mnuHILFE,
    mnuREADME,
    mnuHINWEISE,
    mnuTRENN4,
    mnuINFO,
};
inline constexpr std::size_t kMenuepunkte = std::size_t(Menuepunkt::mnuINFO) + 1;

} // namespace shell
