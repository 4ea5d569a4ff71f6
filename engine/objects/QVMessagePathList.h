// The objects a message sent to an object can reach, each once, for the
// listing of the handlers available to it: the front scripts, the object and
// each of its owners, the back scripts, then the library stacks other than
// the object, each followed by its behaviour chain. The script lists and the
// library stacks are the built-in library's, which fills them in at install.
#pragma once

#include <vector>

class QVObject;

class QVMessagePathList {
public:
    // Adds an object not yet listed, its script parsed first (quietly).
    void AddObject(QVObject* object);
    // Adds the object, then each object of its behaviour chain not yet
    // listed, stopping at a chain element that is blocked or missing.
    void AddObjectWithBehaviors(QVObject* object);
    bool Contains(const QVObject* object) const;
    const std::vector<QVObject*>& GetObjects() const { return m_objects; }

private:
    std::vector<QVObject*> m_objects;
};

// What the library adds to a path: the front or back scripts whose entries
// are not being removed, each with its behaviours; the library stacks in
// the order they were inserted, other than the object, each with its
// behaviours.
struct QVMessagePathLists {
    void (*add_front_scripts)(QVMessagePathList& list);
    void (*add_back_scripts)(QVMessagePathList& list);
    void (*add_library_stacks)(QVMessagePathList& list, const QVObject* except);
};
void QVMessagePathSetLists(const QVMessagePathLists& lists);

// The path of a message sent to the object.
void QVObjectBuildMessagePath(QVObject& object, QVMessagePathList& r_list);
