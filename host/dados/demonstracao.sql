-- Demonstration data: companies and configuration. The features that use
-- more tables add their rows here.
INSERT OR IGNORE INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, INSCRICAO_ESTADUAL, UF, CIDADE) VALUES
  (1, 'Distribuidora Serra Azul Ltda', 'Serra Azul', '11222333000181', '110042490114', 'SP', 'Campinas'),
  (2, 'Alimentos Vale do Rio Ltda', 'Vale do Rio', '22333444000172', '0623079040081', 'GO', 'Anápolis'),
  (3, 'Laticínios Campo Verde S.A.', 'Campo Verde', '33444555000163', '0620123456789', 'MG', 'Uberlândia'),
  (4, 'Frigorífico Boa Mesa Ltda', 'Boa Mesa', '44555666000154', '9012345678', 'PR', 'Londrina'),
  (5, 'Bebidas Litoral Norte Ltda', 'Litoral Norte', '55666777000145', '123456789', 'BA', 'Salvador'),
  (6, 'Comercial Ponte Alta Eireli', 'Ponte Alta', '66777888000136', '987654321', 'SC', 'Joinville');

-- Routing: one company per router layout, as LAYOUT_EXPORTACAO_DADOS numbers
-- them (1 generic, 2 Visilog, 3 PathFind, 4 REST, 5 Roadnet, 9 none):
-- Serra Azul PathFind (classic answer), Vale do Rio generic, Campo Verde
-- Visilog, Boa Mesa REST, Litoral Norte Roadnet, Ponte Alta none, Rota Certa
-- PathFind with trip monitoring (14.6 answer); Serra do Mar the user may not see.
INSERT OR IGNORE INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, UF, CIDADE) VALUES
  (7, 'Transportes Serra do Mar Ltda', 'Serra do Mar', '77888999000127', 'SP', 'Santos'),
  (8, 'Atacado Rota Certa Ltda', 'Rota Certa', '88999000000118', 'SP', 'Jundiaí');
INSERT OR IGNORE INTO KAVRO.PERMISSAO_USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA, PERMITE) VALUES ('KAVRO', 7, 0);

INSERT OR IGNORE INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_EXPORTACAO_DADOS, ROTEIRIZAR_PEDIDOS,
    ROTEIRIZAR_PEDIDOS_FILTRO, CAMINHO_GRAVACAO_ARQUIVO_EXP, ID_TIPO_DESPESA_PEDAGIO, UTILIZA_MONITORAMENTO_VIAGEM,
    LAYOUT_INTEGRACAO, FRETE_PADRAO, ROTEIRIZACAO_CROSSDOCKING) VALUES
  (1, 3, 'L', 'E', '/var/tmp/kavro/exportacao/serra-azul', 7, 0, 'X', 150.00, 0),
  (2, 1, 'L', 'F', '/var/tmp/kavro/exportacao/vale-do-rio', NULL, 0, NULL, 120.00, 0),
  (3, 2, 'L', 'E', '/var/tmp/kavro/exportacao/campo-verde', NULL, 0, NULL, 180.00, 0),
  (4, 4, 'L', 'T', NULL, NULL, 1, 'X', 200.00, 1),
  (5, 5, 'L', 'E', '/var/tmp/kavro/exportacao/litoral-norte', 7, 0, NULL, 90.00, 0),
  (6, 9, 'L', 'E', '/var/tmp/kavro/exportacao/ponte-alta', NULL, 0, NULL, 100.00, 0),
  (8, 3, 'L', 'E', '/var/tmp/kavro/exportacao/rota-certa', 7, 1, 'P', 130.00, 0);
-- The host puts each export folder under the user's data folder at start-up
-- (these paths only name the folder). The PathFind companies' tolls: the
-- trip category, the toll expense type and the company's own supplier
-- (found by the company's CNPJ).
UPDATE KAVRO_VEN.PARAMETROS SET ID_CATEGORIA_VIAGEM = 1, ATUALIZAR_COORDENADAS_CLIENTE = 1
  WHERE CODIGO_EMPRESA IN (1, 8) AND ID_CATEGORIA_VIAGEM IS NULL;
INSERT OR IGNORE INTO KAVRO_FRO.TIPO_DESPESA (SEQUENCIAL_TIPO_DESPESA, DESCRICAO, ID_GRUPO_DESPESA, NECESSITA_APROVACAO) VALUES
  (7, 'Pedágio', 4, 0);
INSERT OR IGNORE INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, TIPO_ENTIDADE) VALUES
  (201, 'Distribuidora Serra Azul Ltda', '11222333000181', 'J'),
  (208, 'Atacado Rota Certa Ltda', '88999000000118', 'J');
INSERT OR IGNORE INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE) VALUES (1, 201), (8, 208);
-- Serra Azul produces to order: only orders in production stage ES or FI route.
INSERT OR IGNORE INTO KAVRO_PCP.PARAMETROS (CODIGO_EMPRESA, UTILIZA_PRODUCAO_ENCOMENDA) VALUES (1, 1);

INSERT OR IGNORE INTO KAVRO_MAT.ESTADO (UF, NOME) VALUES
  ('SP', 'São Paulo'), ('MG', 'Minas Gerais'), ('GO', 'Goiás'), ('PR', 'Paraná'),
  ('BA', 'Bahia'), ('SC', 'Santa Catarina'), ('RJ', 'Rio de Janeiro');
INSERT OR IGNORE INTO KAVRO_FIN.REGIAO_VENDA (SEQUENCIAL_REGIAO_VENDA, NOME) VALUES
  (1, 'Capital'), (2, 'Interior'), (3, 'Litoral');
INSERT OR IGNORE INTO KAVRO_VEN.SETOR_ENTREGA (ID_SETOR_ENTREGA, DESCRICAO) VALUES
  (1, 'Centro'), (2, 'Zona Norte'), (3, 'Zona Sul'), (4, 'Rota Interior');
INSERT OR IGNORE INTO KAVRO_FIN.TIPO_CLIENTE (CODIGO_TIPO_CLIENTE, DESCRICAO) VALUES
  (1, 'Supermercado'), (2, 'Restaurante'), (3, 'Atacadista');
INSERT OR IGNORE INTO KAVRO_FIN.TIPO_CADASTRO (CODIGO_TIPO_CADASTRO, CODIGO, DESCRICAO) VALUES
  (1, 'VAREJO', 'Varejo'), (2, 'ATACADO', 'Atacado');
INSERT OR IGNORE INTO KAVRO_VEN.JANELA_ENTREGA (ID_JANELA_ENTREGA, DESCRICAO, ATIVO) VALUES
  (1, 'Manhã (07h às 12h)', 1), (2, 'Tarde (13h às 18h)', 1), (3, 'Noturna (19h às 23h)', 0);
INSERT OR IGNORE INTO KAVRO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, NOME_FANTASIA) VALUES
  (1, 'Carlos Andrade Representações Ltda', 'Carlos Andrade'),
  (2, 'Marta Lima Comercial ME', 'Marta Lima'),
  (3, 'Paulo Souza Vendas Eireli', 'Paulo Souza');
INSERT OR IGNORE INTO KAVRO_VEN.CATEGORIA_PEDIDO (CODIGO_CATEGORIA_PEDIDO, DESCRICAO, CONSULTA_SIT_CLIENTE_SEFAZ) VALUES
  (1, 'Venda', 1), (2, 'Bonificação', 0);

INSERT OR IGNORE INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, TIPO_ENTIDADE) VALUES
  (101, 'Supermercado Bom Preço Ltda', '12345678000195', 'J'),
  (102, 'Restaurante Sabor da Terra Ltda', '23456789000186', 'J'),
  (103, 'Atacadão Central de Alimentos S.A.', '34567890000177', 'J'),
  (104, 'Mercearia São José Ltda', '45678901000168', 'J'),
  (105, 'Padaria Pão Dourado Ltda', '56789012000159', 'J'),
  (106, 'Hortifruti Vida Verde Ltda', '67890123000140', 'J'),
  (107, 'Cantina Nonna Rosa Ltda', '78901234000131', 'J'),
  (108, 'Empório Mineiro Ltda', '89012345000122', 'J'),
  (109, 'Distribuidora Atlântica Ltda', '90123456000113', 'J'),
  (110, 'João Batista Ferreira', '12345678909', 'F');
INSERT OR IGNORE INTO KAVRO_VEN.ENTIDADE_TELEFONE (ID_ENTIDADE, ORDEM, TIPO_TELEFONE, TELEFONE) VALUES
  (101, 1, 'C', '(19) 3232-1000'), (102, 1, 'C', '(19) 3255-4410'), (103, 1, 'C', '(11) 4004-2020'),
  (104, 1, 'C', '(19) 3241-7788'), (105, 1, 'C', '(19) 3272-9000'), (106, 1, 'C', '(19) 99812-3344'),
  (107, 1, 'C', '(11) 3061-5566'), (108, 1, 'C', '(31) 3222-8080'), (109, 1, 'C', '(13) 3219-4455');

INSERT OR IGNORE INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, ID_ENTIDADE, RAZAO_SOCIAL, NOME_FANTAZIA, CGC, TIPO_PESSOA,
    INSCRICAO_ESTADUAL, E_MAIL, CONTATO, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, LATITUDE, LONGITUDE,
    CODIGO_TIPO_CLIENTE, CODIGO_TIPO_CADASTRO, SEQUENCIAL_REGIAO_VENDA, ID_SETOR_ENTREGA, ID_JANELA_ENTREGA) VALUES
  (1, 101, 'Supermercado Bom Preço Ltda', 'Bom Preço', '12.345.678/0001-95', 'J', '244123456110', 'compras@bompreco.com.br', 'Renata', 'Av. Brasil', '1200', 'Jardim Guanabara', 'Campinas', 'SP', '13073-000', '-22.8893', '-47.0721', 1, 1, 1, 1, 1),
  (2, 102, 'Restaurante Sabor da Terra Ltda', 'Sabor da Terra', '23.456.789/0001-86', 'J', '244987654110', 'contato@sabordaterra.com.br', 'Jorge', 'Rua Barão de Jaguara', '455', 'Centro', 'Campinas', 'SP', '13015-001', '-22.9056', '-47.0608', 2, 1, 1, 1, 2),
  (3, 103, 'Atacadão Central de Alimentos S.A.', 'Atacadão Central', '34.567.890/0001-77', 'J', '110223344556', 'logistica@atacadaocentral.com.br', 'Sérgio', 'Rod. Anhanguera km 104', NULL, 'Distrito Industrial', 'Sumaré', 'SP', '13181-900', '-22.8210', '-47.2668', 3, 2, 2, 4, 1),
  (4, 104, 'Mercearia São José Ltda', 'Mercearia São José', '45.678.901/0001-68', 'J', '244556677110', NULL, 'José', 'Rua Coronel Quirino', '88', 'Cambuí', 'Campinas', 'SP', '13025-001', '-22.8945', '-47.0527', 1, 1, 1, 3, NULL),
  (5, 105, 'Padaria Pão Dourado Ltda', 'Pão Dourado', '56.789.012/0001-59', 'J', '244667788110', 'pao@paodourado.com.br', 'Ana', 'Av. Orosimbo Maia', '2100', 'Vila Itapura', 'Campinas', 'SP', '13023-002', '-22.8988', '-47.0590', 2, 1, 1, 2, 1),
  (6, 106, 'Hortifruti Vida Verde Ltda', 'Vida Verde', '67.890.123/0001-40', 'J', '244778899110', NULL, NULL, 'Rua Dr. Quirino', '1500', 'Centro', 'Valinhos', 'SP', '13270-000', '-22.9706', '-46.9958', 1, 1, 2, 4, 2),
  (7, 107, 'Cantina Nonna Rosa Ltda', 'Nonna Rosa', '78.901.234/0001-31', 'J', '110334455667', 'reservas@nonnarosa.com.br', 'Rosa', 'Rua Treze de Maio', '73', 'Bela Vista', 'São Paulo', 'SP', '01327-000', '-23.5580', '-46.6450', 2, 1, 1, 1, NULL),
  (8, 108, 'Empório Mineiro Ltda', 'Empório Mineiro', '89.012.345/0001-22', 'J', '0623344556677', NULL, 'Geraldo', 'Av. Afonso Pena', '3000', 'Funcionários', 'Belo Horizonte', 'MG', '30130-009', '-19.9320', '-43.9380', 3, 2, 2, 4, NULL),
  (9, 109, 'Distribuidora Atlântica Ltda', 'Atlântica', '90.123.456/0001-13', 'J', '633445566778', 'pedidos@atlantica.com.br', 'Márcio', 'Av. Ana Costa', '400', 'Gonzaga', 'Santos', 'SP', '11060-002', '-23.9660', '-46.3320', 3, 2, 3, 3, 1),
  (10, 110, 'João Batista Ferreira', 'Sítio Boa Vista', '123.456.789-09', 'F', NULL, NULL, NULL, 'Estrada Municipal CPS-050', NULL, 'Zona Rural', 'Indaiatuba', 'SP', '13330-970', NULL, NULL, NULL, 1, 2, 4, NULL);

-- Delivery locations: the supermarket's second store and the wholesaler's two docks.
INSERT OR IGNORE INTO KAVRO_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, DESCRICAO, ENDERECO, NUMERO,
    BAIRRO, CIDADE, UF, CEP, LATITUDE, LONGITUDE) VALUES
  (1, 1, 'Loja 2', 'Av. John Boyd Dunlop', '3900', 'Jardim Ipaussurama', 'Campinas', 'SP', '13060-905', '-22.9230', '-47.1030'),
  (2, 3, 'Doca Norte', 'Rua Alcides Rodrigues', '55', 'Parque Industrial', 'Hortolândia', 'SP', '13184-030', '-22.8590', '-47.2200'),
  (3, 3, 'Doca Sul', 'Av. Olívio Franceschini', '2505', 'Parque Franceschini', 'Sumaré', 'SP', '13175-000', '-22.8300', '-47.2500');

INSERT OR IGNORE INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA,
    QUANTIDADE_CAIXA, PESO_BRUTO, PESO_LIQUIDO, CODIGO_UNIDADE_MEDIDA, CODIGO_UNIDADE_PESO, TIPO_UNIDADE_MEDIDA, SITUACAO) VALUES
  (1, '1001', 'Arroz Tipo 1 Pacote 5 kg', 1, 6, 5.1, 5, 'UN', 'KG', 'U', 0),
  (2, '1002', 'Feijão Carioca Pacote 1 kg', 1, 10, 1.05, 1, 'UN', 'KG', 'U', 0),
  (3, '2001', 'Óleo de Soja 900 ml', 2, 20, 0.95, 0.9, 'UN', NULL, 'U', 0),
  (4, '3001', 'Queijo Muçarela Peça', 3, 1, 4.2, 4, 'KG', 'KG', 'P', 0),
  (5, '3002', 'Presunto Cozido Peça', 3, 1, 3.6, 3.5, 'KG', 'KG', 'P', 0),
  (6, '4001', 'Açúcar Cristal Fardo 30 kg', 4, 1, 30.5, 30, 'FD', 'KG', 'U', 0);

-- Orders of the last weeks for every company, in every state the lists tell
-- apart: n-th order of a company, the n-th day back.
WITH RECURSIVE N(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM N WHERE n < 26),
     E(e) AS (SELECT 1 UNION ALL SELECT CASE e WHEN 6 THEN 8 ELSE e + 1 END FROM E WHERE e < 7)
INSERT OR IGNORE INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_CLIENTE_REMESSA,
    SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CATEGORIA_PEDIDO, CODIGO_REPRESENTANTE, FECHADO, SITUACAO, SITUACAO_SINTEGRA,
    SITUACAO_PRODUCAO, DATA_EMISSAO, DATA_ENTREGA, DATA_FATURAMENTO, HORA_INICIAL, HORA_FINAL, OBSERVACAO_PEDIDO,
    SEQUENCIAL_ROMANEIO)
SELECT e * 100000 + n,
       e,
       CASE WHEN n % 13 = 0 THEN 10 ELSE (n - 1) % 9 + 1 END,
       CASE WHEN n % 17 = 0 THEN 9 END,
       CASE WHEN n % 6 = 0 AND (n - 1) % 9 + 1 IN (1, 3) THEN CASE WHEN (n - 1) % 9 + 1 = 1 THEN 1 ELSE 2 + n % 2 END END,
       CASE WHEN n % 10 = 0 THEN 2 ELSE 1 END,
       n % 3 + 1,
       CASE WHEN n = 25 THEN 0 ELSE 1 END,
       CASE WHEN n % 8 = 0 OR n = 15 THEN 'C' WHEN n % 11 = 0 OR n = 20 THEN 'R' ELSE 'L' END,
       CASE WHEN n % 7 = 0 THEN 'B' WHEN n % 4 = 0 THEN 'L' END,
       CASE WHEN n % 9 = 4 THEN 'PR' WHEN n % 2 = 0 THEN 'FI' ELSE 'ES' END,
       DATE('now', 'localtime', '-' || (n + CASE WHEN n = 26 THEN 14 ELSE 0 END) || ' days') || ' 08:30:00',
       DATE('now', 'localtime', (2 - n) || ' days') || ' 00:00:00',
       DATE('now', 'localtime', (1 - n) || ' days') || ' 14:00:00',
       CASE WHEN n % 5 = 1 THEN NULL ELSE 800 END,
       CASE WHEN n % 5 = 1 THEN NULL ELSE 830 + n END,
       CASE WHEN n % 4 = 1 THEN 'Entregar pela doca ' || (n % 3 + 1) END,
       CASE WHEN n % 5 = 0 AND n % 2 = 0 THEN 9000 + n END
FROM N, E;

-- Two or three items per order; orders whose number ends in 9 carry labels on every item.
WITH RECURSIVE I(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM I WHERE i < 3)
INSERT OR IGNORE INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO,
    QUANTIDADE, QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO, VALOR_UNITARIO, PESO_MEDIO_ESTOQUE, EXPEDIDO, MODO_EMBARQUE, ROTULO)
SELECT P.SEQUENCIAL_PEDIDO * 10 + I.i,
       P.SEQUENCIAL_PEDIDO,
       (P.SEQUENCIAL_PEDIDO + I.i) % 6 + 1,
       CASE (P.SEQUENCIAL_PEDIDO + I.i) % 6 + 1 WHEN 4 THEN 24.5 WHEN 5 THEN 18 ELSE 10 * I.i + P.SEQUENCIAL_PEDIDO % 7 END,
       CASE WHEN P.SEQUENCIAL_PEDIDO % 3 = 0 THEN 10 * I.i END,
       CASE WHEN (P.SEQUENCIAL_PEDIDO + I.i) % 6 + 1 IN (4, 5) THEN 24.37 END,
       CASE (P.SEQUENCIAL_PEDIDO + I.i) % 6 + 1 WHEN 1 THEN 24.9 WHEN 2 THEN 8.49 WHEN 3 THEN 7.99
                                                WHEN 4 THEN 38.5 WHEN 5 THEN 29.9 ELSE 119.0 END,
       CASE WHEN (P.SEQUENCIAL_PEDIDO + I.i) % 6 + 1 = 4 THEN 4.1 END,
       CASE WHEN P.SEQUENCIAL_PEDIDO % 3 = 0 THEN 1 ELSE 0 END,
       CASE WHEN P.SEQUENCIAL_PEDIDO % 3 = 0 THEN 'C' END,
       CASE WHEN P.SEQUENCIAL_PEDIDO % 10 = 9 THEN 'ETQ-' || P.SEQUENCIAL_PEDIDO || '-' || I.i END
FROM KAVRO_VEN.PEDIDO P, I
WHERE I.i <= 2 + P.SEQUENCIAL_PEDIDO % 2;

-- Orders already handed to the router: every fifth one, in its file of the day.
INSERT OR IGNORE INTO KAVRO_VEN.PEDIDO_INTEGRACAO (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO,
    SITUACAO_INTEGRACAO, NOME_ARQUIVO)
SELECT P.SEQUENCIAL_PEDIDO, P.SEQUENCIAL_PEDIDO, P.SITUACAO, 'E',
       '/var/tmp/kavro/exportacao/REMESSA_PEDIDO_' || STRFTIME('%Y%m%d', P.DATA_EMISSAO) || '.txt'
FROM KAVRO_VEN.PEDIDO P
WHERE P.SEQUENCIAL_PEDIDO % 5 = 0;
UPDATE KAVRO_VEN.SEQUENCIA SET ULTIMO = (SELECT MAX(ID_PEDIDO_INTEGRACAO) FROM KAVRO_VEN.PEDIDO_INTEGRACAO)
  WHERE NOME = 'KAVRO_VEN.SQ_PEDIDO_INTEGRACAO'
    AND ULTIMO < (SELECT MAX(ID_PEDIDO_INTEGRACAO) FROM KAVRO_VEN.PEDIDO_INTEGRACAO);

-- Router answers brought in during the period.
INSERT OR IGNORE INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, DATA_IMPORTACAO,
    SITUACAO, ARQUIVO, NOME_ARQUIVO, INCONSISTENCIAS) VALUES
  (1, 1, DATETIME('now', 'localtime', '-9 days'), 'F', 'ROTA001 ...', 'RETORNO_20261207.TXT', NULL),
  (2, 1, DATETIME('now', 'localtime', '-4 days'), 'P', 'ROTA002 ...', 'RETORNO_20261212.TXT',
     'Pedido 100015 já pertence ao romaneio 9010.'),
  (3, 1, DATETIME('now', 'localtime', '-1 days'), 'P', NULL, NULL,
     'Rota desfeita parcialmente: o romaneio 9020 já foi faturado.'),
  (4, 3, DATETIME('now', 'localtime', '-3 days'), 'F', NULL, NULL, NULL),
  (5, 4, DATETIME('now', 'localtime', '-2 days'), 'P', NULL, NULL, NULL),
  (6, 5, DATETIME('now', 'localtime', '-6 days'), 'F', 'PEDIDO;ROTA;SEQ', 'RETORNO_ROADNET.CSV', NULL);
UPDATE KAVRO_VEN.SEQUENCIA SET ULTIMO = 6 WHERE NOME = 'KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR' AND ULTIMO < 6;

INSERT OR IGNORE INTO KAVRO_FRO.MODELO (CODIGO_MODELO, DESCRICAO) VALUES
  (1, 'VW Delivery 9.170'), (2, 'Mercedes-Benz Accelo 1016'), (3, 'Volvo VM 270');
INSERT OR IGNORE INTO KAVRO_FRO.PROPRIETARIO (CODIGO_PROPRIETARIO, DESCRICAO, CNPJ_CPF) VALUES
  (1, 'Frota Própria', '11222333000181'), (2, 'Transportes Rápido Paulista Ltda', '21333444000109');
INSERT OR IGNORE INTO KAVRO_FRO.DENOMINACAO (CODIGO_DENOMINACAO, DESCRICAO) VALUES
  (1, 'Caminhão Baú 3/4'), (2, 'Caminhão Toco Refrigerado'), (3, 'Caminhão Truck');
INSERT OR IGNORE INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, UF_PLACA, CODIGO_MODELO,
    CODIGO_PROPRIETARIO, CODIGO_DENOMINACAO, CAPACIDADE_CARGA, CAPACIDADE_M3, ATIVO_INATIVO, ID_INTEGRACAO_RAVEX) VALUES
  (101, 1, 'FKR4E21', 'SP', 1, 1, 1, 4500, 22, 'A', NULL),
  (102, 1, 'GBT7H90', 'SP', 2, 1, 2, 6000, 28, 'A', NULL),
  (103, 4, 'QRM2J45', 'PR', 3, 2, 3, 12000, 48, 'A', 'a81f3c2e-77d0-4b1e-9d1a-0c9e5f6b2d11'),
  (104, 4, 'BEE5C32', 'PR', 2, 2, 1, 4000, 20, 'I', NULL),
  (105, 5, 'OVA8D17', 'BA', 1, 1, 1, 4500, 22, 'A', NULL),
  (106, 8, 'RCT3A77', 'SP', 2, 1, 1, 6000, 28, 'A', NULL);

-- Boa Mesa works with cross-docking: its answer 5 planned three load records
-- of its first nine orders, the third already loading (a lot picked for one
-- of its items).
INSERT OR IGNORE INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA, DATA_SAIDA, HORA_SAIDA,
    CODIGO_VEICULO, CROSS_DOCKING, ID_INTEGRACAO_RAVEX, ID_RETORNO_ROTEIRIZADOR) VALUES
  (4001, 4, DATE('now', 'localtime', '-2 days') || ' 00:00:00', DATE('now', 'localtime', '-1 days') || ' 00:00:00',
     '06:30', 103, 0, '7f3e2a10-5b1c-4c9e-8d2f-1a6b9c0d4e21', 5),
  (4002, 4, DATE('now', 'localtime', '-2 days') || ' 00:00:00', DATE('now', 'localtime', '-1 days') || ' 00:00:00',
     '07:15', 104, 1, '0c9d8e7f-6a5b-4c3d-2e1f-0a9b8c7d6e5f', 5),
  (4003, 4, DATE('now', 'localtime', '-2 days') || ' 00:00:00', DATE('now', 'localtime', '-1 days') || ' 00:00:00',
     '08:00', NULL, 0, '3b2a1c0d-9e8f-4a7b-6c5d-4e3f2a1b0c9d', 5);
UPDATE KAVRO_VEN.SEQUENCIA SET ULTIMO = 4003 WHERE NOME = 'KAVRO_VEN.SQ_ROMANEIO' AND ULTIMO < 4003;
WITH R(pedido, romaneio, carregamento, entrega) AS (VALUES
  (400001, 4001, 1, 4), (400002, 4001, 2, 3), (400003, 4001, 3, 2), (400004, 4001, 4, 1),
  (400005, 4002, 3, 3), (400006, 4002, 2, 2), (400007, 4002, 1, 1),
  (400008, 4003, 1, 2), (400009, 4003, 2, 1))
UPDATE KAVRO_VEN.PEDIDO SET
  SEQUENCIAL_ROMANEIO = (SELECT romaneio FROM R WHERE pedido = SEQUENCIAL_PEDIDO),
  ORDEM_CARREGAMENTO = (SELECT carregamento FROM R WHERE pedido = SEQUENCIAL_PEDIDO),
  ORDEM_ENTREGA = (SELECT entrega FROM R WHERE pedido = SEQUENCIAL_PEDIDO),
  ID_INTEGRACAO_RAVEX = 'ped-' || SEQUENCIAL_PEDIDO
WHERE SEQUENCIAL_PEDIDO IN (SELECT pedido FROM R) AND SEQUENCIAL_ROMANEIO IS NULL;
-- Ravex had them: sent through the service, as a send records an order.
INSERT OR IGNORE INTO KAVRO_VEN.PEDIDO_INTEGRACAO (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO,
    SITUACAO_INTEGRACAO, NOME_ARQUIVO)
SELECT SEQUENCIAL_PEDIDO, SEQUENCIAL_PEDIDO, 'F', 'E', 'API' FROM KAVRO_VEN.PEDIDO
WHERE SEQUENCIAL_ROMANEIO BETWEEN 4001 AND 4003;
INSERT OR IGNORE INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR_PEDIDO, ID_RETORNO_ROTEIRIZADOR,
    CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO)
SELECT P.SEQUENCIAL_PEDIDO, 5, 4, E.NUMERO_PLACA, P.ORDEM_CARREGAMENTO, P.SEQUENCIAL_PEDIDO
FROM KAVRO_VEN.PEDIDO P
JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO
LEFT JOIN KAVRO_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO
WHERE P.SEQUENCIAL_ROMANEIO BETWEEN 4001 AND 4003;
UPDATE KAVRO_VEN.SEQUENCIA SET ULTIMO = (SELECT MAX(ID_RETORNO_ROTEIRIZADOR_PEDIDO) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO)
  WHERE NOME = 'KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO'
    AND ULTIMO < (SELECT MAX(ID_RETORNO_ROTEIRIZADOR_PEDIDO) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO);
INSERT OR IGNORE INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (SEQUENCIAL_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, LOTE, QUANTIDADE,
    DATA_INCLUSAO, USUARIO_INCLUSAO)
SELECT 1, MIN(SEQUENCIAL_ITEM_PEDIDO), 'L2026-1214', 10, DATETIME('now', 'localtime', '-1 hours'), 'KAVRO'
FROM KAVRO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 400008;

-- Integration console: the three REST services of trip monitoring, with a
-- few of the resources the operations call. Their addresses only hold the
-- place: at every start the demonstration's host points them at its
-- stand-in peers and gives each API every resource its stand-in answers.
INSERT OR IGNORE INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, DOMINIO, USUARIO, SENHA, TOKEN) VALUES
  (1, 'Ravex', 'http://127.0.0.1:18431/api/', NULL, 'serra.azul', 'demonstracao-ravex', NULL),
  (2, 'PathFind API', 'http://127.0.0.1:18432/pathfind/', 'OPERACAO01', 'vale.rio', 'demonstracao-pathfind', NULL),
  (3, 'Trafegus', 'http://127.0.0.1:18433/ws_rest/public/api/', NULL, 'campo.verde', 'demonstracao-trafegus', NULL);
INSERT OR IGNORE INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO,
    STORED_PROCEDURE, PONTEIRO_INTEGRACAO, FREQUENCIA) VALUES
  (1, 1, 'Authenticate', 'token', NULL, 120),
  (2, 1, 'obterRotas', 'roteiro/obterRotas', NULL, 10),
  (3, 1, 'enviarPedido', 'pedido', NULL, 0),
  (4, 1, 'enviarVeiculo', 'veiculo', NULL, 0),
  (5, 2, 'Authenticate', 'login', NULL, 120),
  (6, 2, 'liberarViagem', 'rota/:idRoute/liberacao', NULL, 0),
  (7, 3, 'Authenticate', 'login', NULL, 0),
  (8, 3, 'InserirViagem', 'viagem', NULL, 0);
-- Ravex for the REST router (4) and for monitoring at Serra Azul (1), the
-- PathFind API at Vale do Rio (and at Rota Certa, below), Trafegus at Campo
-- Verde.
UPDATE KAVRO_VEN.PARAMETROS SET ID_API_RAVEX = 1, ID_EMPRESA_RAVEX = '1001', ID_EMBARCADOR_RAVEX = '501'
  WHERE CODIGO_EMPRESA IN (1, 4) AND ID_API_RAVEX IS NULL;
UPDATE KAVRO_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = 'P', ID_API_CARGA_PATHFIND = 2
  WHERE CODIGO_EMPRESA = 2 AND LAYOUT_INTEGRACAO IS NULL;
UPDATE KAVRO_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = 'T', ID_API_CARGA_TRAFEGUS = 3, CODIGO_PGR_PADRAO = 12
  WHERE CODIGO_EMPRESA = 3 AND LAYOUT_INTEGRACAO IS NULL;

-- Taxpayer-registry query: the CNPJ as the invoicing side reads it, one
-- parameters row per route (1 the NF-e manager with authentication, 2 the
-- state registry with the company's certificate, 3 the manager without
-- authentication) and a few municipalities for answers without a city name.
UPDATE KAVRO_FIS.EMPRESA SET CGC = CNPJ WHERE CGC IS NULL;
INSERT OR IGNORE INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO,
    EDOC_SENHA, MENSAGEIRO, CAMINHO_CERTIFICADO, SENHA_CERTIFICADO) VALUES
  (1, '127.0.0.1', '8081', 'SERRAAZUL', 'admin', 'demonstracao', 'M', NULL, NULL),
  (2, '127.0.0.1', '8081', 'VALEDORIO', NULL, NULL, 'N', 'certificados/vale_do_rio.pfx', 'demonstracao'),
  (3, 'http://127.0.0.1', '8081', 'CAMPOVERDE', NULL, NULL, 'S', NULL, NULL);
INSERT OR IGNORE INTO KAVRO_FIN.CIDADE (ID_CIDADE, CODIGO, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE) VALUES
  (1, 1, 'CAMPINAS', 'SP', 3509502),
  (2, 2, 'SAO PAULO', 'SP', 3550308),
  (3, 3, 'ANAPOLIS', 'GO', 5201108),
  (4, 4, 'UBERLANDIA', 'MG', 3170206);

-- Risk management: the ApisulLog API of the console with its resource "SMP",
-- whose token the trip requests carry (the service's address is the
-- settings file's [apisullog] servidor); Ponte Alta uses it, below.
INSERT OR IGNORE INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, DOMINIO, USUARIO, SENHA, TOKEN) VALUES
  (4, 'ApisulLog', NULL, NULL, 'serra.mar', 'demonstracao-apisullog', '482913');
INSERT OR IGNORE INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO,
    STORED_PROCEDURE, PONTEIRO_INTEGRACAO, FREQUENCIA) VALUES
  (9, 4, 'SMP', NULL, NULL, 0);

-- Product families with their groups (one group out of use), the products'
-- materials, and a client abroad with one order: the initial loads leave it out.
INSERT OR IGNORE INTO KAVRO_MAT.FAMILIA (CODIGO_FAMILIA, DESCRICAO) VALUES
  (1, 'Mercearia'), (2, 'Frios e Laticínios'), (3, 'Açúcares');
INSERT OR IGNORE INTO KAVRO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, DESCRICAO, ATIVO) VALUES
  (1, 1, 'Grãos', 1), (1, 2, 'Óleos', 1), (1, 3, 'Enlatados', 0),
  (2, 1, 'Queijos', 1), (2, 2, 'Embutidos', 1), (3, 1, 'Açúcar Cristal', 1);
INSERT OR IGNORE INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO, CODIGO_FAMILIA, CODIGO_GRUPO) VALUES
  (1, 'Arroz', 1, 1), (2, 'Feijão', 1, 1), (3, 'Óleo de soja', 1, 2),
  (4, 'Queijo muçarela', 2, 1), (5, 'Presunto', 2, 2), (6, 'Açúcar', 3, 1);
UPDATE KAVRO_VEN.PRODUTO SET CODIGO_MATERIAL = SEQUENCIAL_PRODUTO
  WHERE CODIGO_MATERIAL IS NULL AND SEQUENCIAL_PRODUTO BETWEEN 1 AND 6;
INSERT OR IGNORE INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, NOME_FANTAZIA, CGC, TIPO_PESSOA, ENDERECO, NUMERO,
    BAIRRO, CIDADE, UF, CODIGO_TIPO_CADASTRO) VALUES
  (11, 'Importadora del Plata S.A.', 'Del Plata', NULL, 'J', 'Av. Corrientes', '1234', 'San Nicolás', 'Buenos Aires', 'EX', 2);
INSERT OR IGNORE INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_CATEGORIA_PEDIDO,
    CODIGO_REPRESENTANTE, FECHADO, SITUACAO, DATA_EMISSAO, DATA_ENTREGA, DATA_FATURAMENTO) VALUES
  (100901, 1, 11, 1, 1, 1, 'L', DATE('now', 'localtime', '-3 days') || ' 09:00:00',
   DATE('now', 'localtime', '+5 days') || ' 00:00:00', DATE('now', 'localtime', '-2 days') || ' 10:00:00');

-- Visilog (Campo Verde): clients already in the planner's client workbook.
-- Sabor da Terra was sent ("E") and goes no more; Pão Dourado changed and is
-- marked "P" to go again; the others were never sent.
INSERT OR IGNORE INTO KAVRO_VEN.CLIENTE_INTEGRACAO (ID_CLIENTE_INTEGRACAO, CODIGO_CLIENTE, SITUACAO_INTEGRACAO,
    NOME_ARQUIVO) VALUES
  (1, 2, 'E', 'CLI01122026_080000.xls'),
  (2, 5, 'P', 'CLI01122026_080000.xls');
UPDATE KAVRO_VEN.SEQUENCIA SET ULTIMO = (SELECT MAX(ID_CLIENTE_INTEGRACAO) FROM KAVRO_VEN.CLIENTE_INTEGRACAO)
  WHERE NOME = 'KAVRO_VEN.SQ_CLIENTE_INTEGRACAO'
    AND ULTIMO < (SELECT MAX(ID_CLIENTE_INTEGRACAO) FROM KAVRO_VEN.CLIENTE_INTEGRACAO);

-- Visilog (Campo Verde): its login at the routes service, its trucks (one of
-- a carrier, Transportes Rápido Paulista, through the owner's CNPJ) and the
-- plates the planner knows. The planner also routes with plate "MVL-0A00",
-- which is not registered here: its load records get vehicle 0 and the row
-- "Veículo não cadastrado.". The service's host, account and location are
-- the deployment's [visilog] settings.
UPDATE KAVRO_VEN.PARAMETROS SET USUARIO_WS_VISILOG = 'campoverde', SENHA_WS_VISILOG = 'demonstracao'
  WHERE CODIGO_EMPRESA = 3 AND USUARIO_WS_VISILOG IS NULL;
INSERT OR IGNORE INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, TIPO_ENTIDADE) VALUES
  (302, 'Transportes Rápido Paulista Ltda', '21333444000109', 'J');
INSERT OR IGNORE INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE) VALUES (1, 302);
INSERT OR IGNORE INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, UF_PLACA, CODIGO_MODELO,
    CODIGO_PROPRIETARIO, CODIGO_DENOMINACAO, CAPACIDADE_CARGA, CAPACIDADE_M3, ATIVO_INATIVO) VALUES
  (107, 3, 'HMV-4B12', 'MG', 2, 1, 2, 6000, 28, 'A'),
  (108, 3, 'HNT 7C45', 'MG', 3, 2, 3, 12000, 48, 'A');

-- Trip monitoring: one invoiced load record per service of the operations
-- panel, its orders routed and invoiced. Serra Azul (1101) is a Ravex billed
-- trip, the invoices of the day's slips; Rota Certa (1801) a PathFind route
-- with its points, as the planner's monitoring answer leaves it; Campo Verde
-- (1301) a Trafegus trip with driver, assistant, carrier and a CT-e; Ponte
-- Alta (1601) an ApisulLog trip request for a tractor and its trailer. The
-- load-record sequence is past these numbers, so new ones never meet them.
UPDATE KAVRO_FIS.EMPRESA SET ENDERECO = 'Rod. Dom Pedro I km 129', NUMERO = 'S/N', BAIRRO = 'Jardim Nilópolis',
    CEP = '13088-000' WHERE CODIGO_EMPRESA = 1 AND ENDERECO IS NULL;
UPDATE KAVRO_FIS.EMPRESA SET ENDERECO = 'Av. Antônio Frederico Ozanan', NUMERO = '6500', BAIRRO = 'Vila Rio Branco',
    CEP = '13215-010' WHERE CODIGO_EMPRESA = 8 AND ENDERECO IS NULL;
UPDATE KAVRO_FIS.EMPRESA SET ENDERECO = 'Av. Rondon Pacheco', NUMERO = '4600', BAIRRO = 'Tibery',
    CEP = '38405-142' WHERE CODIGO_EMPRESA = 3 AND ENDERECO IS NULL;
UPDATE KAVRO_FIS.EMPRESA SET ENDERECO = 'Rua Dona Francisca', NUMERO = '8300', BAIRRO = 'Distrito Industrial',
    CEP = '89219-600' WHERE CODIGO_EMPRESA = 6 AND ENDERECO IS NULL;
UPDATE KAVRO_VEN.PARAMETROS SET ID_API_CARGA_PATHFIND = 2 WHERE CODIGO_EMPRESA = 8 AND ID_API_CARGA_PATHFIND IS NULL;
UPDATE KAVRO_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = 'A', ID_API_APISUL = 4,
    CNPJ_EMBARCADOR_APISULLOG = '66777888000136' WHERE CODIGO_EMPRESA = 6 AND LAYOUT_INTEGRACAO IS NULL;

-- Drivers and an assistant, the carrier's documents, the trucks.
INSERT OR IGNORE INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, TIPO_ENTIDADE) VALUES
  (311, 'Marcos Pereira da Silva', '52998224725', 'F'),
  (312, 'Lucas Andrade Rocha', '39053344705', 'F'),
  (313, 'Antônio Ribeiro Neto', '11144477735', 'F'),
  (314, 'Sebastião Costa Lima', '86288366757', 'F');
INSERT OR IGNORE INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, CPF, ID_ENTIDADE) VALUES
  (31, 'Marcos Pereira da Silva', '529.982.247-25', 311),
  (32, 'Lucas Andrade Rocha', '390.533.447-05', 312),
  (33, 'Antônio Ribeiro Neto', '111.444.777-35', 313),
  (34, 'Sebastião Costa Lima', '862.883.667-57', 314);
UPDATE KAVRO_VEN.TRANSPORTADORA SET RAZAO_SOCIAL = 'Transportes Rápido Paulista Ltda', CGC = '21.333.444/0001-09'
  WHERE SEQUENCIAL_TRANSPORTADORA = 1 AND CGC IS NULL;
INSERT OR IGNORE INTO KAVRO_FRO.TIPO_FROTA (CODIGO_TIPO, DESCRICAO) VALUES (1, 'CAVALO MECANICO'), (2, 'TRUCK BAU');
INSERT OR IGNORE INTO KAVRO_VEN.TIPO_OPERACAO_TRANSP (ID_TIPO_OPERACAO_TRANSP, DESCRICAO, CODIGO_INTEGRACAO_APISULLOG)
  VALUES (1, 'Distribuição', 15);
UPDATE KAVRO_FRO.EQUIPAMENTO SET TIPO_RODADO = '01', CODIGO_TIPO = 2 WHERE CODIGO_EQUIPAMENTO = 108 AND TIPO_RODADO IS NULL;
UPDATE KAVRO_FRO.PROPRIETARIO SET ID_INTEGRACAO_RAVEX = 'prp-1' WHERE CODIGO_PROPRIETARIO = 1 AND ID_INTEGRACAO_RAVEX IS NULL;
UPDATE KAVRO_FRO.EQUIPAMENTO SET ID_INTEGRACAO_RAVEX = 'vei-101' WHERE CODIGO_EQUIPAMENTO = 101 AND ID_INTEGRACAO_RAVEX IS NULL;
INSERT OR IGNORE INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, UF_PLACA, CODIGO_MODELO,
    CODIGO_PROPRIETARIO, CODIGO_DENOMINACAO, CAPACIDADE_CARGA, CAPACIDADE_M3, ATIVO_INATIVO, TIPO_RODADO, CODIGO_TIPO,
    RASTREADOR, ID_FABRICANTE, ID_TIPO_COMUNICACAO) VALUES
  (109, 6, 'PTA2C61', 'SC', 3, 2, 3, 27000, 90, 'A', '03', 1, 'RST-440912', 12, 2);
-- The billed trip's clients are reference points at Ravex.
UPDATE KAVRO_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = 'pto-' || CODIGO_CLIENTE
  WHERE CODIGO_CLIENTE IN (1, 2, 5) AND ID_INTEGRACAO_RAVEX IS NULL;

INSERT OR IGNORE INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA, DATA_SAIDA, HORA_SAIDA,
    HORARIO_SAIDA, CODIGO_VEICULO, PLACA_VEICULO, PLACA_CARRETA, CODIGO_MOTORISTA, CODIGO_ENTREGADOR,
    SEQUENCIAL_TRANSPORTADORA, ID_TIPO_OPERACAO_TRANSP, KM_FINAL, SITUACAO, OBSERVACOES, POLYLINE_ROTEIRIZADOR) VALUES
  (1101, 1, DATE('now', 'localtime') || ' 00:00:00', DATE('now', 'localtime') || ' 00:00:00', '07:00',
     DATE('now', 'localtime') || ' 07:00:00', 101, 'FKR4E21', NULL, 33, NULL, NULL, NULL, 42.5, 'A', NULL, NULL),
  (1801, 8, DATE('now', 'localtime') || ' 00:00:00', DATE('now', 'localtime') || ' 00:00:00', '06:45',
     DATE('now', 'localtime') || ' 06:45:00', 106, 'RCT3A77', NULL, 34, NULL, NULL, NULL, 61, 'A', NULL, NULL),
  (1301, 3, DATE('now', 'localtime') || ' 00:00:00', DATE('now', 'localtime') || ' 00:00:00', '05:30',
     DATE('now', 'localtime') || ' 05:30:00', 108, 'HNT 7C45', NULL, 31, 32, 1, NULL, 590, 'A', NULL,
     'hzfiCnfvjHoAcBaDm@'),
  (1601, 6, DATE('now', 'localtime') || ' 00:00:00', DATE('now', 'localtime') || ' 00:00:00', '08:15',
     DATE('now', 'localtime') || ' 08:15:00', 109, 'PTA-2C61', 'PTB 4D09', 34, NULL, 1, 1, 480, 'A',
     'Carga paletizada, descarga com agendamento', NULL);
WITH R(pedido, empresa, cliente, romaneio, carregamento, entrega, rota, poi) AS (VALUES
  (100951, 1, 1, 1101, 1, 3, NULL, NULL), (100952, 1, 2, 1101, 2, 2, NULL, NULL), (100953, 1, 5, 1101, 3, 1, NULL, NULL),
  (800951, 8, 4, 1801, 1, 2, 'RT-1801', 'POI-04'), (800952, 8, 7, 1801, 2, 1, 'RT-1801', 'POI-07'),
  (300951, 3, 8, 1301, 1, 2, NULL, NULL), (300952, 3, 7, 1301, 2, 1, NULL, NULL),
  (600951, 6, 3, 1601, 1, 2, NULL, NULL), (600952, 6, 1, 1601, 2, 1, NULL, NULL))
INSERT OR IGNORE INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_CATEGORIA_PEDIDO,
    CODIGO_REPRESENTANTE, FECHADO, SITUACAO, DATA_EMISSAO, DATA_ENTREGA, DATA_FATURAMENTO, SEQUENCIAL_ROMANEIO,
    ORDEM_CARREGAMENTO, ORDEM_ENTREGA, ROTA_MONITORAMENTO_ID, ROTA_MONITORAMENTO_POI)
SELECT pedido, empresa, cliente, 1, 1, 1, 'F', DATE('now', 'localtime', '-3 days') || ' 09:00:00',
       DATE('now', 'localtime', '+1 days') || ' 00:00:00', DATE('now', 'localtime', '-1 days') || ' 16:00:00',
       romaneio, carregamento, entrega, rota, poi
FROM R;
INSERT OR IGNORE INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO,
    QUANTIDADE, VALOR_UNITARIO)
SELECT P.SEQUENCIAL_PEDIDO * 10 + 1, P.SEQUENCIAL_PEDIDO, 1, 20, 24.9 FROM KAVRO_VEN.PEDIDO P
WHERE P.SEQUENCIAL_ROMANEIO IN (1101, 1301, 1601, 1801);
-- Routed: the planner had them (the lists show them as sent, not pending).
INSERT OR IGNORE INTO KAVRO_VEN.PEDIDO_INTEGRACAO (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO,
    SITUACAO_INTEGRACAO, NOME_ARQUIVO)
SELECT P.SEQUENCIAL_PEDIDO, P.SEQUENCIAL_PEDIDO, 'L', 'E',
       '/var/tmp/kavro/exportacao/REMESSA_PEDIDO_' || STRFTIME('%Y%m%d', P.DATA_EMISSAO) || '.txt'
FROM KAVRO_VEN.PEDIDO P WHERE P.SEQUENCIAL_ROMANEIO IN (1101, 1301, 1601, 1801);
UPDATE KAVRO_VEN.SEQUENCIA SET ULTIMO = (SELECT MAX(ID_PEDIDO_INTEGRACAO) FROM KAVRO_VEN.PEDIDO_INTEGRACAO)
  WHERE NOME = 'KAVRO_VEN.SQ_PEDIDO_INTEGRACAO'
    AND ULTIMO < (SELECT MAX(ID_PEDIDO_INTEGRACAO) FROM KAVRO_VEN.PEDIDO_INTEGRACAO);

-- Their invoices: Serra Azul's are those of the day's slips (5101 to 5103).
WITH N(pedido, empresa, numero, uf, uf_dest, valor, peso) AS (VALUES
  (100951, 1, 5101, 'SP', 'SP', 1384.40, 410.5), (100952, 1, 5102, 'SP', 'SP', 529.90, 122.8),
  (100953, 1, 5103, 'SP', 'SP', 210.75, 60.2),
  (800951, 8, 8101, 'SP', 'SP', 865.00, 205), (800952, 8, 8102, 'SP', 'SP', 412.30, 98.4),
  (300951, 3, 3101, 'MG', 'MG', 2380.00, 640), (300952, 3, 3102, 'MG', 'SP', 1275.50, 318.2),
  (600951, 6, 6101, 'SC', 'SP', 5890.00, 1800), (600952, 6, 6102, 'SC', 'SP', 3120.00, 960))
INSERT OR IGNORE INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, SITUACAO,
    VALOR_TOTAL)
SELECT pedido, empresa, numero, '1', 'A', valor FROM N;
WITH N(pedido, valor, peso, volumes) AS (VALUES
  (100951, 1384.40, 410.5, 38), (100952, 529.90, 122.8, 14), (100953, 210.75, 60.2, 6),
  (800951, 865.00, 205, 20), (800952, 412.30, 98.4, 9),
  (300951, 2380.00, 640, 52), (300952, 1275.50, 318.2, 27),
  (600951, 5890.00, 1800, 120), (600952, 3120.00, 960, 64))
INSERT OR IGNORE INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO,
    SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, ID_NOTA_FISCAL, UF, UF_DEST, VALOR_TOTAL, PESO_BRUTO, PESO_LIQUIDO,
    QUANTIDADE_VOLUMES)
SELECT P.SEQUENCIAL_PEDIDO, P.CODIGO_EMPRESA, P.SEQUENCIAL_ROMANEIO, P.SEQUENCIAL_PEDIDO, P.CODIGO_CLIENTE,
       P.SEQUENCIAL_PEDIDO, E.UF, C.UF, N.valor, N.peso, N.peso * 0.97, N.volumes
FROM N JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = N.pedido
JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA
JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE;
INSERT OR IGNORE INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA,
    VALOR_UNITARIO, QUANTIDADE, QUANTIDADE_VOLUMES) VALUES
  (1009511, 100951, '1001', 'Arroz Tipo 1 Pacote 5 kg', 'UN', 24.9, 30, 5),
  (1009512, 100951, '6001', 'Açúcar Cristal Fardo 30 kg', 'FD', 119.0, 5, 5),
  (1009513, 100951, '3001', 'Queijo Muçarela Peça', 'KG', 38.5, 1.6, 1),
  (1009521, 100952, '1002', 'Feijão Carioca Pacote 1 kg', 'UN', 8.49, 30, 3),
  (1009522, 100952, '3002', 'Presunto Cozido Peça', 'KG', 29.9, 9.2, 1),
  (1009531, 100953, '1002', 'Feijão Carioca Pacote 1 kg', 'UN', 8.49, 22, 3),
  (1009532, 100953, '2001', 'Óleo de Soja 900 ml', 'UN', 7.99, 3, 1);
-- The Trafegus trip's CT-e, over its first client's invoice.
INSERT OR IGNORE INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, DATA_EMISSAO,
    VALOR_PRESTACAO_SERVICO_TOTAL, VALOR_TOTAL_CARGA, SEQUENCIAL_NOTA_SAIDA) VALUES
  (13011, 3, 7301, 'A', DATE('now', 'localtime', '-1 days') || ' 17:00:00', 486.2, 2380, 300951);
INSERT OR IGNORE INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, ID_CTE) VALUES (13012, 13011);
INSERT OR IGNORE INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_NOTA_SAIDA)
  VALUES (13013, 13012, 300951);
