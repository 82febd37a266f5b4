#pragma once
// A list box that keeps its chosen entry, as a single-choice list box does:
// a click below the last entry or a Ctrl+click on the chosen one leaves it
// chosen. Only the program clears the choice.

#include <QListWidget>

namespace kelt {

class TSingleChoiceList : public QListWidget {
public:
    explicit TSingleChoiceList(QWidget* parent = nullptr) : QListWidget(parent)
    {
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override
    {
        const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
        if (!index.isValid() || command.testFlag(QItemSelectionModel::Deselect) ||
            command.testFlag(QItemSelectionModel::Toggle))
            return QItemSelectionModel::NoUpdate;
        return command;
    }
};

} // namespace kelt
