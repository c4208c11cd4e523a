/*
 * Keeps a number field's display format as dynamic properties on the QLineEdit itself, so
 * showFloat reads it back from the field it is given. fieldFloat and isTypedValueAcceptable cover
 * the way back, from typed text to a checked value.
 */
#include "panels/FieldFormat.h"

#include <QLineEdit>
#include <QVariant>
#include <cmath>

namespace pellum {

void setFieldFormat(QLineEdit* field, bool autoRange, int left, int right) {
    if (!field) return;
    field->setProperty("pellumAutoRange", autoRange);
    field->setProperty("pellumLeft", left);
    field->setProperty("pellumRight", right);
}

void showFloat(QLineEdit* field, float value) {
    if (!field) return;
    // A field without a format shows up to three decimals.
    QVariant right = field->property("pellumRight");
    int digits = right.isValid() ? right.toInt() : 3;
    QString text = QString::number(static_cast<double>(value), 'f', digits);
    bool autoRange = !right.isValid() || field->property("pellumAutoRange").toBool();
    if (autoRange && text.contains('.')) {
        while (text.endsWith('0')) text.chop(1);
        if (text.endsWith('.')) text.chop(1);
    }
    // A small negative value rounds to zero but keeps its sign: -0.0004 at three decimals is
    // "-0.000", which the trimming above leaves as "-0".
    if (text == "-0") text = "0";
    field->setText(text);
}

float fieldFloat(const QLineEdit* field) {
    if (!field) return 0;
    bool ok = false;
    float v = field->text().trimmed().toFloat(&ok);
    return ok ? v : 0.0f;
}

bool isTypedValueAcceptable(float value) {
    return std::isfinite(value) && std::fabs(value) <= kLargestTypedValue;
}

}  // namespace pellum
