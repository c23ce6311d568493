/*
 * Gives the component holding the older-skin entry table its defaulted constructor and destructor.
 */
#include "ZEL2Gui.h"

ZEL2Gui::ZEL2Gui() = default;
ZEL2Gui::~ZEL2Gui() = default;
