#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace corvane {

/// The note on resources billed while idle: a moon symbol and the rich text on an info-tinted
/// rounded card. Object name of the text: "idleNoteText".
class CostsIdleNote final : public QWidget {
    Q_OBJECT

public:
    explicit CostsIdleNote(QWidget* parent = nullptr);
    void setText(const QString& richText);
    void restyle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* symbol_;
    QLabel* label_;
};

}  // namespace corvane
