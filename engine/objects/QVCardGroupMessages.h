// The inline part of a card's control messages to its other groups (see
// QVCard.h): whether the card's finding lets a walk be skipped, which reads
// the handler lists' generation. A move to another card asks three times;
// the card's own code and the stack's opening and card moves include this.
#pragma once

#include "QVCard.h"

#include "QVScriptHandlerList.h"

inline bool QVCard::GroupMessagesKnown() const
{
    // A closed card forgets the finding, and a script marked for a
    // recompile was replaced since: neither needs a test of its own.
    return m_groupMessagesGeneration == QVScriptHandlerList::GetGeneration()
        && m_groupMessagesScripts == g_objectScriptChanges;
}

inline bool QVCard::SendOpenGroups(bool pre_open)
{
    QVControlMessage message = pre_open ? kQVControlMessagePreOpen : kQVControlMessageOpen;
    if (!GroupMessagesKnown()) return SendOpenGroupsWalking(message);
    if ((m_groupMessages & message) == 0) return true;
    return m_groupMessagesGroup != nullptr ? SendToGroupAlone(message) : WalkOpenGroups(message);
}

inline bool QVCard::SendCloseGroups()
{
    if (!GroupMessagesKnown()) return SendCloseGroupsWalking();
    if ((m_groupMessages & kQVControlMessageClose) == 0) return true;
    return m_groupMessagesGroup != nullptr ? SendToGroupAlone(kQVControlMessageClose)
                                           : WalkCloseGroups();
}
