#pragma once
// A plain Unicode label under the class name that form designs and the page markers use.

#include <QLabel>

namespace qv {

class TElLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElLabel(QWidget *parent = nullptr) : QLabel(parent) {}
    explicit TElLabel(const QString &text, QWidget *parent = nullptr) : QLabel(text, parent) {}
};

} // namespace qv
