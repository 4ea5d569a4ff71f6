// A container: a variable together with a key path into its value, the write
// target of put, add and the chunk operations.
#pragma once

// FIXME: a placeholder that only gives owners a complete type to delete; the
// variable and its key path come with the variables.
class QVContainer {
public:
    QVContainer() = default;
    QVContainer(const QVContainer&) = delete;
    QVContainer& operator=(const QVContainer&) = delete;
    ~QVContainer() = default;
};
