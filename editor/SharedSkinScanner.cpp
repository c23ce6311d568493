/*
 * Builds the shared skin-file filter and scanner thread; destruction stops the thread, waiting up
 * to 2000 ms.
 */
#include "SharedSkinScanner.h"

SharedSkinScanner::SharedSkinScanner()
    : filter("*.zel2skin;*.skn;*.zel3skin", "*", "Skin file Filter"), thread("Directory Scanner Thread")
{
}

SharedSkinScanner::~SharedSkinScanner()
{
    thread.stopThread(2000);
}
