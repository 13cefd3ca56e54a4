#pragma once

#include "reader/recordset.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace tessavel {

// The data control: a caption and four arrow buttons that step its record set to the first,
// previous, next and last record. At either end the first or the last record stays current.
class DataControl final : public QWidget
{
    Q_OBJECT
public:
    DataControl(RecordSet& records, QWidget* parent = nullptr);

    RecordSet& recordset() { return m_records; }
    void setCaption(const QString& caption);
    QString caption() const;

    // The name of the database it is bound to, as the program names the file.
    void setDatabaseName(const QString& name) { m_databaseName = name; }
    const QString& databaseName() const { return m_databaseName; }

    enum class Arrow
    {
        First,
        Previous,
        Next,
        Last
    };
    void click(Arrow arrow);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    RecordSet& m_records;
    QString m_databaseName;
    QLabel* m_caption;
    QToolButton* m_first;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_last;
};

} // namespace tessavel
