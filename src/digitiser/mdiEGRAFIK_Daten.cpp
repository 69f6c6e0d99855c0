// The record panel of the input graphics window: loading the record, the
// grid events, the choice lists, the completion and the save.

#include "digitiser/mdiEGRAFIK.h"

void mdiEGRAFIK::OEFFNEN() {}
void mdiEGRAFIK::ERGAENZEN() {}
void mdiEGRAFIK::cmdOK_Click() {}
void mdiEGRAFIK::AUSWAHLLISTEN(int) {}
void mdiEGRAFIK::msgFLX_DblClick(int) {}
void mdiEGRAFIK::msgFLX_KeyPress(int, int) {}
void mdiEGRAFIK::msgFLX_Click(int) {}
void mdiEGRAFIK::msgFLX_Scroll(int) {}
void mdiEGRAFIK::txtFLX_KeyPress(int, int) {}
void mdiEGRAFIK::cmdH_Click(int) {}
void mdiEGRAFIK::cmdW_Click(int) {}
void mdiEGRAFIK::msgFLX_MouseMove(int, int, int, float, float) {}
void mdiEGRAFIK::picFLX_MouseMove(int, int, int, float, float) {}
void mdiEGRAFIK::SSTab_Click() {}
