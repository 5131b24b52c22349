#pragma once
#include <atomic>
#include <utility>

namespace rtl {

// A value held out of line and shared by its copies until one of them is
// changed (copy on write). Many objects that were given the same part (the
// beneficiary of a whole file's titles, say) then hold one copy of it.
//
// Reading goes through the const `->` and `*`, which never copy. The
// non-const ones copy first when the value is shared, so only the object
// written to changes. A reference taken through them belongs to this holder
// only until the holder is copied: take it again after a copy.
//
// A default holder shares one default value per type, so holders that are
// never written cost no allocation.
template <class T>
class Compartilhado {
public:
    Compartilhado() : d_(padrao()) { d_->referencias.fetch_add(1, std::memory_order_relaxed); }
    Compartilhado(const Compartilhado& outro) : d_(outro.d_) {
        d_->referencias.fetch_add(1, std::memory_order_relaxed);
    }
    Compartilhado(Compartilhado&& outro) noexcept : d_(std::exchange(outro.d_, padrao())) {
        outro.d_->referencias.fetch_add(1, std::memory_order_relaxed);
    }
    ~Compartilhado() { solta(d_); }

    Compartilhado& operator=(const Compartilhado& outro) {
        if (d_ != outro.d_) {
            outro.d_->referencias.fetch_add(1, std::memory_order_relaxed);
            solta(std::exchange(d_, outro.d_));
        }
        return *this;
    }
    Compartilhado& operator=(Compartilhado&& outro) noexcept {
        if (this != &outro) std::swap(d_, outro.d_);
        return *this;
    }
    // Stores a copy of the value (a value of its own, shared with nobody).
    Compartilhado& operator=(const T& valor) {
        solta(std::exchange(d_, new No{valor}));
        return *this;
    }

    const T* operator->() const { return &d_->valor; }
    const T& operator*() const { return d_->valor; }
    T* operator->() { return &proprio(); }
    T& operator*() { return proprio(); }

    // Whether both hold the same copy (what sharing saves; for checks).
    bool compartilhaCom(const Compartilhado& outro) const { return d_ == outro.d_; }

private:
    struct No {
        No() = default;
        explicit No(const T& v) : valor(v) {}
        std::atomic<int> referencias{1};
        T valor;
    };

    // Never freed: its own reference keeps the count above zero, and the
    // holders of static objects may outlive any static of ours.
    static No* padrao() {
        static No* const p = new No;
        return p;
    }
    static void solta(No* d) {
        if (d->referencias.fetch_sub(1, std::memory_order_acq_rel) == 1) delete d;
    }
    T& proprio() {
        if (d_->referencias.load(std::memory_order_acquire) != 1) solta(std::exchange(d_, new No{d_->valor}));
        return d_->valor;
    }

    No* d_;
};

}  // namespace rtl
