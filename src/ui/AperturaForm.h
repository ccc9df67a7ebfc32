#pragma once
// How a list or an edit form opens: at the size the user last gave it or, the first
// time, at one that shows every column of its grids with the text of their rows,
// never beyond the work area; centred; its text boxes showing the start of their text.
#include <QRect>

class QWidget;

// The room a form may take: the visible part of the MDI area for a child, the
// available part of the screen for a window.
QRect AreaDiLavoro(const QWidget *form);
// At the first show of a form (or before showing a dialog): size, place, text boxes.
// From then on the size the user gives the form is kept when it is hidden for good.
void ApriForm(QWidget *form);
// Keeps the size the user gave the form, when it differs from the one it opened at.
void ChiudiForm(QWidget *form);
// A form with a size of its own (a chart, the planner): it opens at the size it was
// given and cannot be resized.
void DimensioneFissa(QWidget *form);
// Every line edit of the form shows the start of a text set by the program (not one
// being typed) when the text is longer than the box.
void MostraInizioTesti(QWidget *form);
