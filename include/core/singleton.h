// ============================================================================
// Singleton<T>: the one instance of T that the game makes on first use and
// deletes at a moment of its choosing (the end of a race, the end of an
// engine pass); the next getSingletonPtr() then makes a fresh one.
//
//   class CarController : public Singleton<CarController>, ...
//   { ... private: CarController(); friend class Singleton<CarController>; };
//
// The instance is forgotten by this base's destructor, so it runs after
// T's own destructor: while T tears down, getSingletonPtr() and
// peekSingletonPtr() still return it (a registry's objects unbind from it
// as they are deleted).
// ============================================================================
#pragma once

template <class T>
class Singleton
{
public:
    // The instance, made on first use.
    static T* getSingletonPtr()
    {
        if (!instance)
        {
            instance = new T();
            made = instance;
        }
        return instance;
    }
    // The instance, or null while none exists; never makes one.
    static T* peekSingletonPtr() { return instance; }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() = default;
    ~Singleton()
    {
        if (made == this)
        {
            instance = nullptr;
            made = nullptr;
        }
    }

private:
    static inline T*         instance = nullptr;   // the instance, null while none exists
    static inline Singleton* made     = nullptr;   // the same object seen as this base, for the destructor
};
