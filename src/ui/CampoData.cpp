#include "ui/CampoData.h"

#include "core/UCommon.h"

CampoData::CampoData(QWidget *parent) : QLineEdit(parent)
{
    // Qt's "0" is an optional digit: an empty or half-typed box still finishes
    // editing normally, and DataValida judges it.
    setInputMask(QStringLiteral("00/00/0000; "));
}

QDate CampoData::data() const { return LeggiData(displayText()); }

void CampoData::impostaData(const QDate &data) { setText(FormattaData(data)); }

bool CampoData::vuoto() const { return MascheraDataVuota(displayText()); }

// Typing into an empty box starts at the day, wherever the click fell.
void CampoData::inizioSeVuoto()
{
    if (vuoto())
        setCursorPosition(0);
}

void CampoData::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    inizioSeVuoto();
}

void CampoData::mousePressEvent(QMouseEvent *e)
{
    QLineEdit::mousePressEvent(e);
    inizioSeVuoto();
}
