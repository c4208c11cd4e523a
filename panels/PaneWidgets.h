// Building blocks of the pane layouts: labelled groups, matrices of exclusive buttons
// whose ids are the graphic's codes, number fields with units, grey cells and the
// pictures of fill kinds, caps, joins, arrows and dashes.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QRect;
class QWidget;

namespace pellum {

// A user-visible text of the table "Pellum".
QString paneText(const char* key);

// A picture drawn for a matrix cell: code, painter, cell rectangle.
using CellPicture = std::function<void(int code, QPainter& p, const QRect& r)>;

// A row of checkable tool buttons in an exclusive group; button ids are the codes.
// Titles serve as tool tips, or as labels when there is no picture.
QButtonGroup* makeMatrix(QWidget* owner, QBoxLayout* into, const std::vector<int>& codes,
                         const std::vector<const char*>& titles, const CellPicture& picture = {});
// Four grey cells, tags 0 black to 3 white.
QButtonGroup* makeGrayMatrix(QWidget* owner, QBoxLayout* into);
// A number field with a unit label after it; Return applies it.
QLineEdit* makeNumberField(QBoxLayout* into, const char* title, const QString& unit = {},
                           int width = 64);
QCheckBox* makeSwitch(QBoxLayout* into, const char* title);
// A group box with a vertical layout.
QGroupBox* makeGroup(QBoxLayout* into, const char* title, QBoxLayout** inner);
// The selected id of a group, -1 when none.
int selectedTag(const QButtonGroup* matrix);

// Cell pictures.
void drawFillKind(int code, QPainter& p, const QRect& r);
void drawLineCap(int code, QPainter& p, const QRect& r);
void drawLineJoin(int code, QPainter& p, const QRect& r);
void drawArrowKind(int code, QPainter& p, const QRect& r);
void drawDashKind(int code, QPainter& p, const QRect& r);

// The ruler unit's name, for field labels.
QString unitName();

}  // namespace pellum
