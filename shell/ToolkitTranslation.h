#pragma once
// The toolkit's own texts (the file dialog, the text boxes' context menus, the
// message boxes' buttons) in Japanese, as the rest of the program is, whatever
// the user's locale: Qt's translation qtbase_ja from the translations folder Qt
// was built with (Debian: qt6-translations-l10n).

class QCoreApplication;

// Installs the translation on `app`. False when it is not installed, in which
// case the toolkit's texts stay English.
bool loadToolkitTranslation(QCoreApplication& app);
