// "print": cards, card areas, page breaks and the anchors, links and
// bookmarks of printed documents, sent to the current print job.
#pragma once

#include "QVAutoExpression.h"
#include "QVStatementClasses.h"

class QVChunk;

class QVPrintStatement final : public QVKeywordStatement {
public:
    QVPrintStatement()
        : QVKeywordStatement("print")
    {
    }
    ~QVPrintStatement() override;
    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;

    enum Kind : uint32_t {
        kAllCards = 1,
        kBreak = 2,
        kCardOrStack = 3,
        kMarkedCards = 4,
        kSomeCards = 5,
        kAnchor = 6,
        kLink = 7,
        kBookmark = 8,
        kUnicodeBookmark = 9,
        kLinkToAnchor = 10,
        kLinkToUrl = 11,
    };

private:
    QVParseResult ParseAnchor(QVScriptPoint& point);
    QVParseResult ParseLink(QVScriptPoint& point);
    QVParseResult ParseBookmark(QVScriptPoint& point);
    QVParseResult ParseAreas(QVScriptPoint& point);
    void ExecCards(QVExecContext& context);
    void ExecBookmark(QVExecContext& context);

    uint32_t m_kind { kCardOrStack };
    QVChunk* m_object { nullptr };
    // The "from" point, the anchor's name or the bookmark's title.
    QVAutoExpression m_first;
    // The "to" point, the link's target or the bookmark's level.
    QVAutoExpression m_second;
    // The "into" rectangle, the anchor's or bookmark's point, or the link's
    // rectangle.
    QVAutoExpression m_third;
    QVAutoExpression m_initialState;
    bool m_closed { false };
};
