#pragma once
#include <QString>

// Qt's own Chinese texts for what Qt draws itself: the buttons of message boxes
// (确定, 是, 否), the file dialogs (打开, 文件夹) and the other standard dialogs. They come from
// Qt's translation files (Debian package qt6-translations-l10n), with the few texts those
// leave out (the kinds of entries in a file dialog's list) given here.
namespace QtTranslations {

// Full path of the translation file of Qt's base module in simplified Chinese, in Qt's
// translations folder; it may not exist.
QString BaseFile();

// Installs the Chinese texts into the running application (once; a second call only
// reports). Returns false, with the reason in `why`, when the file is missing or cannot
// be read; Qt's English texts then stay.
bool Install(QString* why = nullptr);

} // namespace QtTranslations
