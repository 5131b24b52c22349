#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "plataforma/rtl/Exporta.h"

namespace bd {

class Conexao;
class TQuery;

// The database component: a named entry of the default session through which
// queries reach a connection. It either adopts a connection the host opened
// (by handle; the connection stays the host's) or connects by itself with its
// parameter list, "SERVER NAME" being the database folder or the server's
// address ("USER NAME" and "PASSWORD", when a user is named, a login the
// server checks). AfterConnect runs
// only on a connection it opened itself, never on adoption.
class KAVRO_API TDatabase {
public:
    TDatabase();
    ~TDatabase();  // closes its datasets, then the connection as Close does
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    const QString& DatabaseName() const { return nome_; }
    void SetDatabaseName(const QString& nome);  // not while connected; duplicates refused

    // "NAME=VALUE" lines. Replacing them is refused while a connection is attached.
    const QStringList& Params() const { return params_; }
    void SetParams(const QStringList& linhas);
    QString Param(const QString& nome) const;  // value of NAME (case-insensitive), empty when absent

    bool LoginPrompt = false;
    std::function<void(TDatabase&)> AfterConnect;

    // Handle adoption: closes what is open, then attaches to the session's
    // connection of that handle (unknown handles refused). 0 releases.
    int Handle() const { return handle_; }
    void adotaHandle(int handle);
    void SetHandle(int handle) { adotaHandle(handle); }
    // Detaches without closing: the connection stays its owner's.
    void liberaHandle();

    void Open();   // connects by itself unless already connected
    void Close();  // closes the datasets; closes a self-opened connection, detaches an adopted one
    bool Connected() const;
    void SetConnected(bool conectar) { conectar ? Open() : Close(); }

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    int DataSetCount() const { return static_cast<int>(datasets_.size()); }
    TQuery& DataSets(int i) const { return *datasets_.at(i); }
    void CloseDataSets();

    // The attached connection; EDatabaseError when there is none.
    std::shared_ptr<Conexao> conexaoAtual() const;

private:
    friend class TQuery;
    void registraDataSet(TQuery& q);
    void removeDataSet(TQuery& q);
    void exigeDesconectado() const;

    QString nome_;
    QStringList params_;
    int handle_ = 0;
    bool abertaPorSi_ = false;
    std::shared_ptr<Conexao> conexao_;
    std::vector<TQuery*> datasets_;
};

}  // namespace bd
