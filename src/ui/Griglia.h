#pragma once
#include <functional>

class QAbstractItemModel;
class QTableView;

// The grids of the forms, set up one way: whole rows selected one at a time, no row
// numbers, no word wrap, the first column taking the room the others leave. Over a
// record set the grid's current row and the record set's move together.
// doppioClic: what a double click on a row does. modificabile: the cells are edited
// in the grid (and several rows may be selected).
void PreparaGriglia(QTableView *griglia, QAbstractItemModel *modello, const std::function<void()> &doppioClic = {},
                    bool modificabile = false);
