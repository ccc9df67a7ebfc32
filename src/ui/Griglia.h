#pragma once
#include <functional>

class QAbstractItemModel;
class QTableView;

// The grids of the forms, set up one way: whole rows selected one at a time, no row
// numbers, no word wrap, the row's description taking the room the others leave. Over a
// record set the grid's current row and the record set's move together.
// doppioClic: what a double click on a row does. modificabile: the cells are edited
// in the grid (and several rows may be selected).
void PreparaGriglia(QTableView *griglia, QAbstractItemModel *modello, const std::function<void()> &doppioClic = {},
                    bool modificabile = false);

// Once the rows are loaded (not at every change): each column as wide as its header
// and the text of the rows in view, dates and numbers as wide as their widest value
// (RuoloCampione); the widest text column is the description and takes the rest of
// the grid. Answers the width the grid needs to show them all.
int AdattaColonne(QTableView *griglia);
// A grid narrower than its columns: the longest texts give way (never below their
// header, never a date or a number) so that no column goes out of sight.
void StringiColonne(QTableView *griglia);
