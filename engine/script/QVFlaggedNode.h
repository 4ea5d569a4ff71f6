// Declares a syntax node class that differs from its siblings only in a flag
// that the factory fixes, such as "send" against "call". The base's
// constructor arguments may use the flag.
#pragma once

#define QV_FLAGGED_NODE(ClassName, Base, Accessor, base_arguments)                                 \
    class ClassName final : public Base {                                                          \
    public:                                                                                        \
        explicit ClassName(bool flag)                                                              \
            : Base base_arguments                                                                  \
            , m_flag(flag)                                                                         \
        {                                                                                          \
        }                                                                                          \
        bool Accessor() const { return m_flag; }                                                   \
                                                                                                   \
    private:                                                                                       \
        bool m_flag;                                                                               \
    };
