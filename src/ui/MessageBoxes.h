#pragma once

class QString;
class QWidget;

namespace quorvane {

// The window's modal boxes, captioned "Quorvane"; each returns when the user has closed it.
// Who made Quorvane.
void ShowAboutBox(QWidget *parent);
// A warning, with its cause as the box's details; a service's own words are shown as they stand,
// never as markup.
void ShowFailureBox(QWidget *parent, const QString &text, const QString &cause);

}  // namespace quorvane
