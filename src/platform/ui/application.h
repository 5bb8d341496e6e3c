#pragma once

class QApplication;
class QWidget;

namespace kavro::ui {

// Makes sure the process has a Qt application object. A host that is itself a
// Qt program keeps its own; otherwise the module creates one (with the
// offscreen platform when there is no display) and owns it.
QApplication* ensureApplication();

// True when the application object was created by the module.
bool ownsApplication();

// Deletes the application object if the module created it (after every window
// it owns is gone); a host's own object is left alone.
void releaseApplication();

// The module's hidden application window: the owner of the module's
// top-level dialogs. Created on first use, after ensureApplication().
QWidget* applicationWindow();

// Destroys the hidden window and every window it owns.
void releaseApplicationWindow();

// Loads Qt's own texts in Brazilian Portuguese (print dialog, standard
// buttons of message boxes, edit context menus) unless the application
// already translates them: the module speaks Portuguese whatever the locale,
// and a host that installed its own translation of Qt keeps it. Cheap after
// the first call; false when Qt's translation files are not installed.
bool installQtTranslations();

// Maps the font names of the designs to installed fonts with the same widths:
// "MS Sans Serif" and "Arial" to Liberation Sans (Arial's metrics), so texts
// fit the boxes the designs give them. Cheap after the first call.
void installFontSubstitutions();

} // namespace kavro::ui
