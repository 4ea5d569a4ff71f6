// A handle to an engine object that may be deleted while the handle lives,
// and the process-wide handle of the object in which the last execution
// error arose.
#pragma once

class QVObject;

class QVObjectHandle {
public:
    QVObjectHandle() = default;
    explicit QVObjectHandle(QVObject* object)
        : m_object(object)
    {
    }

    // Retargets the handle; null empties it.
    void SetObject(QVObject* object) { m_object = object; }
    // The object, or null when the handle is empty.
    QVObject* GetObject() const { return m_object; }
    bool IsValid() const { return m_object != nullptr; }

private:
    // FIXME: the handle is not yet weak. It becomes a retained proxy that
    // reads as null once its object dies when the object base lands; until
    // then nothing deletes objects under a handle.
    QVObject* m_object { nullptr };
};

// The object in which the last execution error arose. Clearing the execution
// error list empties it.
extern QVObjectHandle QVErrorObject;
