#pragma once
// The members of a JSON object in the order the text gave them, found by
// name through a hash index, so that reading an object of n members costs n
// look-ups of constant time (nlohmann's ordered_map searches the members one
// by one on every insert). Small objects, the common case, keep no index and
// are searched in place. The index holds positions, never addresses: copies
// and moves keep it valid as they are.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace rede {

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class MapaOrdenado
    : public std::vector<std::pair<Key, T>,
                         typename std::allocator_traits<Allocator>::template rebind_alloc<std::pair<Key, T>>> {
    // The names are never changed through the container: nothing hands its
    // pairs out. Pairs that can move keep growth from copying whole values.
    using Container = std::vector<std::pair<Key, T>,
                                  typename std::allocator_traits<Allocator>::template rebind_alloc<std::pair<Key, T>>>;

public:
    using key_type = Key;
    using mapped_type = T;
    using key_compare = std::equal_to<>;
    using typename Container::const_iterator;
    using typename Container::iterator;
    using typename Container::size_type;
    using typename Container::value_type;

    MapaOrdenado() = default;
    explicit MapaOrdenado(const Allocator& alocador) : Container(alocador) {}
    template <class It>
    MapaOrdenado(It primeiro, It ultimo, const Allocator& alocador = Allocator()) : Container(alocador) {
        insert(primeiro, ultimo);
    }
    MapaOrdenado(std::initializer_list<value_type> valores, const Allocator& alocador = Allocator())
        : Container(alocador) {
        insert(valores.begin(), valores.end());
    }

    template <class K>
    iterator find(const K& chave) {
        const std::ptrdiff_t p = posicao(chave);
        return p < 0 ? this->end() : this->begin() + p;
    }
    template <class K>
    const_iterator find(const K& chave) const {
        const std::ptrdiff_t p = posicao(chave);
        return p < 0 ? this->end() : this->begin() + p;
    }
    template <class K>
    size_type count(const K& chave) const {
        return posicao(chave) < 0 ? 0 : 1;
    }

    template <class K, class... Args>
    std::pair<iterator, bool> emplace(K&& chave, Args&&... valor) {
        const std::size_t h = espalha(vista(chave));
        const std::ptrdiff_t p = posicao(vista(chave), h);
        if (p >= 0) return {this->begin() + p, false};
        Container::emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(chave)),
                                std::forward_as_tuple(std::forward<Args>(valor)...));
        indexaUltimo(h);
        return {std::prev(this->end()), true};
    }
    template <class V>
    std::pair<iterator, bool> insert(V&& valor) {
        return emplace(std::forward<V>(valor).first, std::forward<V>(valor).second);
    }
    template <class InputIt, class = typename std::enable_if_t<std::is_convertible_v<
                                 typename std::iterator_traits<InputIt>::iterator_category, std::input_iterator_tag>>>
    void insert(InputIt primeiro, InputIt ultimo) {
        for (; primeiro != ultimo; ++primeiro) insert(*primeiro);
    }

    template <class K>
    T& operator[](K&& chave) {
        return emplace(std::forward<K>(chave)).first->second;
    }
    template <class K>
    const T& operator[](const K& chave) const {
        return at(chave);
    }
    template <class K>
    T& at(const K& chave) {
        const std::ptrdiff_t p = posicao(chave);
        if (p < 0) throw std::out_of_range("key not found");
        return this->begin()[p].second;
    }
    template <class K>
    const T& at(const K& chave) const {
        const std::ptrdiff_t p = posicao(chave);
        if (p < 0) throw std::out_of_range("key not found");
        return this->begin()[p].second;
    }

    // Erasing moves the members after it down: the index is built again.
    template <class K, class = std::enable_if_t<!std::is_convertible_v<const K&, const_iterator>>>
    size_type erase(const K& chave) {
        const std::ptrdiff_t p = posicao(chave);
        if (p < 0) return 0;
        erase(this->begin() + p);
        return 1;
    }
    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
    iterator erase(iterator primeiro, iterator ultimo) {
        const std::ptrdiff_t p = primeiro - this->begin();
        Container::erase(primeiro, ultimo);
        reconstroi();
        return this->begin() + p;
    }
    void clear() noexcept {
        Container::clear();
        casas_.clear();
    }
    // Room for `membros` members, the index sized for them too: filling up
    // to that many moves nothing and hashes each name once.
    void reserve(size_type membros) {
        Container::reserve(membros);
        if (membros > limiar && casas_.size() < capacidadePara(membros)) reconstroi(membros);
    }

private:
    // Up to this many members a search in place is quicker than hashing.
    static constexpr size_type limiar = 8;

    // A slot: the member's position + 1 (0: free) and the name's hash.
    struct Casa {
        std::uint32_t posicao = 0;
        std::uint32_t sinal = 0;
    };

    template <class K>
    static std::string_view vista(const K& chave) {
        return std::string_view(chave);
    }
    static std::uint32_t espalha(std::string_view chave) {
        const std::size_t h = std::hash<std::string_view>{}(chave);
        return std::uint32_t(h ^ (std::uint64_t(h) >> 32));
    }

    template <class K>
    std::ptrdiff_t posicao(const K& chave) const {
        const std::string_view procurada = vista(chave);
        return posicao(procurada, casas_.empty() ? 0 : espalha(procurada));
    }
    std::ptrdiff_t posicao(std::string_view procurada, std::uint32_t sinal) const {
        if (casas_.empty()) {
            for (auto it = this->begin(); it != this->end(); ++it)
                if (std::string_view(it->first) == procurada) return it - this->begin();
            return -1;
        }
        const std::size_t mascara = casas_.size() - 1;
        for (std::size_t i = sinal & mascara; casas_[i].posicao != 0; i = (i + 1) & mascara)
            if (casas_[i].sinal == sinal && std::string_view(this->begin()[casas_[i].posicao - 1].first) == procurada)
                return casas_[i].posicao - 1;
        return -1;
    }

    // At most half the slots are taken.
    static void poe(std::vector<Casa>& casas, Casa casa) {
        const std::size_t mascara = casas.size() - 1;
        std::size_t i = casa.sinal & mascara;
        while (casas[i].posicao != 0) i = (i + 1) & mascara;
        casas[i] = casa;
    }
    static std::size_t capacidadePara(std::size_t membros) {
        std::size_t capacidade = 16;
        while (capacidade < membros * 2) capacidade *= 2;
        return capacidade;
    }

    // The index for the members there and room for `membros`; none while
    // that is a small object's size.
    void reconstroi(std::size_t membros = 0) {
        casas_.clear();
        membros = std::max<std::size_t>(membros, this->size());
        if (membros <= limiar) return;
        casas_.assign(capacidadePara(membros), Casa{});
        for (std::size_t p = 0; p < this->size(); ++p)
            poe(casas_, Casa{std::uint32_t(p + 1), espalha(this->begin()[std::ptrdiff_t(p)].first)});
    }

    void indexaUltimo(std::uint32_t sinal) {
        if (casas_.empty()) {
            if (this->size() > limiar) reconstroi();
            return;
        }
        if (this->size() * 2 > casas_.size()) {
            // Growing keeps the hashes: no name is read again.
            std::vector<Casa> maiores(capacidadePara(this->size()));
            for (const Casa& c : casas_)
                if (c.posicao != 0) poe(maiores, c);
            casas_ = std::move(maiores);
        }
        poe(casas_, Casa{std::uint32_t(this->size()), sinal});
    }

    std::vector<Casa> casas_;
};

}  // namespace rede
