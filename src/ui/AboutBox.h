#pragma once

class QWidget;

namespace quorvane {

// The modal box that says who made Quorvane, over `parent`; returns when the user has closed it.
void ShowAboutBox(QWidget *parent);

}  // namespace quorvane
