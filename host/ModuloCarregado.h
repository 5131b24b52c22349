#pragma once
// The plug-in loaded as the ERP loads it: dlopen, the three exports resolved
// by name and called in the host's order.
#include <QString>
#include <cstdint>

namespace host {

class ModuloCarregado {
public:
    explicit ModuloCarregado(const QString& caminho);  // rtl::Exception when it cannot load
    ~ModuloCarregado();                                // unloads; LibExit first if still attached
    ModuloCarregado(const ModuloCarregado&) = delete;
    ModuloCarregado& operator=(const ModuloCarregado&) = delete;

    void DBSync(int handle);
    void abreRoteirizacao(bool modal);
    void LibExit();
    bool liberado() const { return liberado_; }

private:
    void* biblioteca_ = nullptr;
    void (*dbSync_)(int32_t, int32_t, int32_t) = nullptr;
    void (*abre_)(int32_t, uint8_t) = nullptr;
    void (*libExit_)() = nullptr;
    bool liberado_ = false;
};

}  // namespace host
