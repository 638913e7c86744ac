#pragma once
#include "support/MessageRecorder.h"

#include <QString>

// Printed PDFs read back with poppler's pdftotext and pdfinfo. A run that fails or does
// not finish fails the test and gives empty text.

// The text as pdftotext -layout lays it out, pages separated by form feeds.
QString PdfText(const QString& pdf);

// pdftotext lays text out by position and drops or adds blanks next to Chinese text, so
// printed texts are compared without them: without blanks and tabs (the lines stay)...
QString WithoutBlanks(QString text);
QString PdfTextWithoutBlanks(const QString& pdf);
// ...or without any white space (a text the layout broke over two lines reads whole).
QString PdfTextWithoutSpace(const QString& pdf);

struct PdfInfo {
    int pages = 0;
    double widthPt = 0, heightPt = 0; // first page's size in points
};
PdfInfo ReadPdfInfo(const QString& pdf);

// Copies the shipped report project `name` (e.g. "BuyOrder") into the program folder's
// rave/ folder, replacing one already there. False (with the failure reported) if it
// could not.
bool InstallShippedReport(const QString& programDir, const QString& name);

// A modal-script step for the report preview: saves it as PDF to `pdf` (answering the
// file dialog, whose proposed file goes to *proposed when given) and closes it. A dialog
// that is not the preview fails the test.
ModalScript::Step SavePreviewTo(const QString& pdf, QString* proposed = nullptr);
// The message the preview shows after saving to `pdf`.
QString SavedPdfMessage(const QString& pdf);
