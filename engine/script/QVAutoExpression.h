// The owning pointer of one expression tree: it deletes the tree through
// QVExpressionDelete (so a deep tree is freed in constant stack) when it goes
// out of scope or is reset.
//
// Ownership: a holder owns the tree it points to (or none). Get(), the
// implicit conversion and -> lend the node; Take() hands the tree on and
// leaves the holder empty; Out() is the slot a parser writes a new tree into
// (the held tree is deleted first); Reset() deletes it and adopts another.
// Holders move and never copy, so each tree has one owner. A statement's
// operand members are holders, so its destructor and its failure paths
// need no deletions of their own.
#pragma once

class QVExpression;
void QVExpressionDelete(QVExpression* expression);

class QVAutoExpression {
public:
    // An empty holder.
    QVAutoExpression() = default;
    // Adopts a tree (or null).
    explicit QVAutoExpression(QVExpression* adopted)
        : m_expression(adopted)
    {
    }

    ~QVAutoExpression() { QVExpressionDelete(m_expression); }

    QVAutoExpression(const QVAutoExpression&) = delete;
    QVAutoExpression& operator=(const QVAutoExpression&) = delete;

    QVAutoExpression(QVAutoExpression&& other) noexcept
        : m_expression(other.Take())
    {
    }
    QVAutoExpression& operator=(QVAutoExpression&& other) noexcept
    {
        if (this != &other) Reset(other.Take());
        return *this;
    }

    // Lends the node: the holder keeps the tree.
    QVExpression* Get() const { return m_expression; }
    operator QVExpression*() const { return m_expression; }
    QVExpression* operator->() const { return m_expression; }

    // Hands the tree to the caller and forgets it.
    [[nodiscard]] QVExpression* Take()
    {
        QVExpression* expression = m_expression;
        m_expression = nullptr;
        return expression;
    }

    // Deletes the held tree and adopts another (or none).
    void Reset(QVExpression* adopted = nullptr)
    {
        QVExpression* old = m_expression;
        m_expression = adopted;
        QVExpressionDelete(old);
    }

    // The slot a parser writes a new tree into. The held tree is deleted
    // first, so the slot starts null.
    [[nodiscard]] QVExpression*& Out()
    {
        Reset();
        return m_expression;
    }

private:
    QVExpression* m_expression = nullptr;
};
