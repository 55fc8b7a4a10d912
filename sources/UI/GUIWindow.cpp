/*
 * Registers the window with its implementation and unregisters it in the destructor, before imp_
 * is deleted.
 */
#include "UI/GUIWindow.h"

GUIWindow::GUIWindow(I_GUIWindowImp* imp) : imp_(imp) { imp_->SetWindow(this); }

GUIWindow::~GUIWindow() { imp_->SetWindow(nullptr); }
