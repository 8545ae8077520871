-- The CT-e the company issues, as the electronic-document manager builds, sends and settles them:
-- the document's header with its parties, taxes and modal data, its carried documents, service
-- components, cargo, insurance, previous documents, complements, toll vouchers, vehicles and
-- drivers, its category, the trips and romaneios it belongs to and the view the tx2 builder reads.

ALTER TABLE KORVEL_FIS.CTE ADD (
  FECHADO                         NUMBER(1) DEFAULT 0,
  ID_CATEGORIA_CTE                NUMBER(10),
  FORMA_EMISSAO                   NUMBER(2) DEFAULT 1,
  TIPO_CTE                        NUMBER(1) DEFAULT 0,
  NUMERO_PROTOCOLO                VARCHAR2(20),
  DATA_AUTORIZACAO                DATE,
  NUMERO_PROTOCOLO_CANCELAMENTO   VARCHAR2(20),
  DATA_CANCELAMENTO               DATE,
  USUARIO_TRANSMISSAO             VARCHAR2(30),
  CTE_IMPORTADO_TERCEIRO          NUMBER(1),
  CONTINGENCIA_DATA               DATE,
  CONTINGENCIA_JUSTIFICATIVA      VARCHAR2(255),
  ARQUIVO_CTE                     CLOB,
  VERSAO_MODAL                    VARCHAR2(5),
  TIPO_AMBIENTE                   NUMBER(1) DEFAULT 2,
  CODIGO_NUMERICO                 VARCHAR2(8),
  CFOP                            NUMBER(4),
  NATUREZA_OPERACAO               VARCHAR2(60),
  FORMA_PAGAMENTO                 NUMBER(1),
  MODELO                          VARCHAR2(2) DEFAULT '57',
  TIPO_IMPRESSAO                  NUMBER(1) DEFAULT 1,
  VERSAO_PROCESSO                 VARCHAR2(20),
  -- The CT-e this one complements, annuls or substitutes.
  CHAVE_CTE_REFERENCIADO          VARCHAR2(44),
  DATA_EMISSAO_REFERENCIADO       DATE,
  MODAL                           VARCHAR2(2) DEFAULT '01',
  TIPO_SERVICO                    NUMBER(1) DEFAULT 0,
  CODIGO_MUNICIPIO_ENVIO          NUMBER(7),
  MUNICIPIO_ENVIO                 VARCHAR2(60),
  UF_ENVIO                        VARCHAR2(2),
  CODIGO_MUNICIPIO_INICIO         NUMBER(7),
  MUNICIPIO_INICIO                VARCHAR2(60),
  UF_INICIO                       VARCHAR2(2),
  CODIGO_MUNICIPIO_FIM            NUMBER(7),
  MUNICIPIO_FIM                   VARCHAR2(60),
  UF_FIM                          VARCHAR2(2),
  RETIRA                          NUMBER(1) DEFAULT 1,
  RETIRADA_DIFERENTE              NUMBER(1) DEFAULT 0,
  RETIRADA_ID_ENTIDADE            NUMBER(12),
  RECEBEDOR_ID_ENTIDADE           NUMBER(12),
  -- The payer: 0 sender, 1 dispatcher, 2 receiver, 3 recipient, 4 another party (TOMADOR_ID_ENTIDADE).
  TOMADOR_PAPEL                   NUMBER(1) DEFAULT 0,
  OBSERVACAO                      VARCHAR2(2000),
  VALOR_RECEBER                   NUMBER(15,2),
  ICMS_CST                        VARCHAR2(2),
  ICMS_SIMPLES_NACIONAL           NUMBER(1) DEFAULT 0,
  ICMS_BASE                       NUMBER(15,2),
  ICMS_ALIQUOTA                   NUMBER(7,2),
  ICMS_VALOR                      NUMBER(15,2),
  ICMS_REDUCAO_BASE               NUMBER(7,2),
  ICMS_BASE_ST_RETIDO             NUMBER(15,2),
  ICMS_VALOR_ST_RETIDO            NUMBER(15,2),
  ICMS_ALIQUOTA_ST_RETIDO         NUMBER(7,2),
  VALOR_DESONERACAO_ICMS          NUMBER(15,2),
  CODIGO_BENEFICIO_ICMS           VARCHAR2(10),
  INFORMACAO_FISCO                VARCHAR2(2000),
  ICMS_UF_FIM_BASE                NUMBER(15,2),
  ICMS_UF_FIM_ALIQUOTA            NUMBER(7,2),
  ICMS_INTER_ALIQUOTA             NUMBER(7,2),
  ICMS_INTER_PARTILHA             NUMBER(7,2),
  ICMS_UF_FIM_VALOR               NUMBER(15,2),
  ICMS_UF_INICIO_VALOR            NUMBER(15,2),
  FCP_UF_FIM_ALIQUOTA             NUMBER(7,2),
  FCP_UF_FIM_VALOR                NUMBER(15,2),
  PRODUTO_PREDOMINANTE            VARCHAR2(60),
  RNTRC                           VARCHAR2(8),
  DATA_PREVISTA_ENTREGA           DATE,
  LOTACAO                         NUMBER(1),
  CIOT                            VARCHAR2(12),
  -- A substitute CT-e: what the substituted one's payer issued and whether the payer changes.
  CTESUB_TOMADOR_ICMS             NUMBER(1),
  CTESUB_CHV_NFE_EMITIDO_TOMADOR  NUMBER(1),
  CTESUB_CHV_CTE_EMITIDO_TOMADOR  NUMBER(1),
  CTESUB_INF_NFE_CTE_TOMADOR      NUMBER(1),
  CTESUB_ALTERA_TOMADOR           NUMBER(1),
  CTESUB_CHAVE_NFE                VARCHAR2(44),
  CTESUB_CHAVE_CTE                VARCHAR2(44),
  CTESUB_CNPJ                     VARCHAR2(14),
  CTESUB_MODELO                   VARCHAR2(2),
  CTESUB_SERIE                    VARCHAR2(3),
  CTESUB_NUMERO                   NUMBER(10),
  CTESUB_VALOR                    NUMBER(15,2),
  CTESUB_DATA_EMISSAO             DATE
);

-- What the CT-e tx2 of a party needs besides the entity's identity.
ALTER TABLE KORVEL_VEN.ENTIDADE ADD (
  COMPLEMENTO            VARCHAR2(60),
  CODIGO_MUNICIPIO       NUMBER(7),
  NAO_CONTRIBUINTE_ICMS  NUMBER(1) DEFAULT 0
);

-- The company as the issuer of its CT-e: its city's code, address complement and tax regime
-- (1 Simples Nacional, 2 Simples over the limit, 3 normal).
ALTER TABLE KORVEL_FIS.EMPRESA ADD (
  CODIGO_MUNICIPIO_IBGE  NUMBER(7),
  COMPLEMENTO_ENDERECO   VARCHAR2(60),
  REGIME_TRIBUTARIO      NUMBER(1)
);

-- The technical responsible the issued documents name.
ALTER TABLE KORVEL_NFE.PARAMETROS ADD (
  RESP_TECNICO_CNPJ      VARCHAR2(14),
  RESP_TECNICO_CONTATO   VARCHAR2(60),
  RESP_TECNICO_EMAIL     VARCHAR2(100),
  RESP_TECNICO_FONE      VARCHAR2(14),
  -- The technical responsible's CSRT code, never shown: the hash the CT-e carries is made from it.
  RESP_TECNICO_CSRT      VARCHAR2(40)
);

CREATE TABLE KORVEL_FIS.CATEGORIA_CTE (
  ID_CATEGORIA_CTE                NUMBER(10) NOT NULL,
  DESCRICAO                       VARCHAR2(60),
  DOCUMENTO_MANUAL                NUMBER(1) DEFAULT 0,
  DOCUMENTO_EMITIDO_FORA_SISTEMA  NUMBER(1),
  CONSTRAINT PK_CATEGORIA_CTE PRIMARY KEY (ID_CATEGORIA_CTE)
);

-- The documents a CT-e carries: models 01, 04 and 55 (invoices), 00, 10 and 99 (others).
CREATE TABLE KORVEL_FIS.CTE_DOCUMENTO (
  ID_CTE_DOCUMENTO  NUMBER(12) NOT NULL,
  ID_CTE            NUMBER(12) NOT NULL,
  MODELO            VARCHAR2(2),
  SERIE             VARCHAR2(3),
  NUMERO            VARCHAR2(20),
  DATA_EMISSAO      DATE,
  VALOR_BASE_ICMS   NUMBER(15,2),
  VALOR_ICMS        NUMBER(15,2),
  VALOR_BASE_ST     NUMBER(15,2),
  VALOR_ST          NUMBER(15,2),
  VALOR_PRODUTOS    NUMBER(15,2),
  VALOR_NOTA        NUMBER(15,2),
  CFOP              NUMBER(4),
  CHAVE_ACESSO      VARCHAR2(44),
  PIN               VARCHAR2(9),
  DESCRICAO_OUTROS  VARCHAR2(100),
  DATA_PREVISTA     DATE,
  CONSTRAINT PK_CTE_DOCUMENTO PRIMARY KEY (ID_CTE_DOCUMENTO)
);

CREATE TABLE KORVEL_FIS.CTE_SERVICO_COMPONENTE (
  ID_CTE_SERVICO_COMPONENTE  NUMBER(12) NOT NULL,
  ID_CTE                     NUMBER(12) NOT NULL,
  CODIGO_MATERIAL            NUMBER(10),
  VALOR                      NUMBER(15,2),
  CONSTRAINT PK_CTE_SERVICO_COMPONENTE PRIMARY KEY (ID_CTE_SERVICO_COMPONENTE)
);

-- How a cargo unit is measured in the CT-e (00 M3, 01 KG, 02 TON, 03 UNIDADE, 04 LITROS).
ALTER TABLE KORVEL_MAT.UNIDADE_MEDIDA ADD (TIPO_MEDIDA_CTE VARCHAR2(20));

CREATE TABLE KORVEL_FIS.CTE_CARGA (
  ID_CTE_CARGA           NUMBER(12) NOT NULL,
  ID_CTE                 NUMBER(12) NOT NULL,
  CODIGO_UNIDADE_CTE     VARCHAR2(2),
  CODIGO_UNIDADE_MEDIDA  VARCHAR2(6),
  TIPO_MEDIDA            VARCHAR2(20),
  QUANTIDADE             NUMBER(15,4),
  CONSTRAINT PK_CTE_CARGA PRIMARY KEY (ID_CTE_CARGA)
);

-- Insurance: RESPONSAVEL_SEGURO 0 sender ... 4 the carrier, 5 the payer; the endorsement's state A, P or C.
CREATE TABLE KORVEL_FIS.CTE_SEGURO (
  ID_CTE_SEGURO       NUMBER(12) NOT NULL,
  ID_CTE              NUMBER(12) NOT NULL,
  RESPONSAVEL_SEGURO  NUMBER(1),
  NOME_SEGURADORA     VARCHAR2(60),
  NUMERO_APOLICE      VARCHAR2(20),
  NUMERO_AVERBACAO    VARCHAR2(40),
  SITUACAO_AVERBACAO  VARCHAR2(1),
  VALOR_CARGA         NUMBER(15,2),
  CONSTRAINT PK_CTE_SEGURO PRIMARY KEY (ID_CTE_SEGURO)
);

-- Previous transport documents of a subcontracted, redispatched or multimodal service.
CREATE TABLE KORVEL_FIS.CTE_DOCUMENTO_ANTERIOR (
  ID_CTE_DOCUMENTO_ANTERIOR  NUMBER(12) NOT NULL,
  ID_CTE                     NUMBER(12) NOT NULL,
  EMISSOR_CNPJ               VARCHAR2(14),
  EMISSOR_IE                 VARCHAR2(20),
  EMISSOR_UF                 VARCHAR2(2),
  EMISSOR_NOME               VARCHAR2(100),
  CHAVE_CTE                  VARCHAR2(44),
  CONSTRAINT PK_CTE_DOCUMENTO_ANTERIOR PRIMARY KEY (ID_CTE_DOCUMENTO_ANTERIOR)
);

CREATE TABLE KORVEL_FIS.CTE_COMPLEMENTO (
  ID_CTE_COMPLEMENTO  NUMBER(12) NOT NULL,
  ID_CTE              NUMBER(12) NOT NULL,
  CHAVE_CTE           VARCHAR2(44),
  CONSTRAINT PK_CTE_COMPLEMENTO PRIMARY KEY (ID_CTE_COMPLEMENTO)
);

CREATE TABLE KORVEL_FIS.CTE_COMPLEMENTO_COMPONENTE (
  ID_CTE_COMPLEMENTO_COMPONENTE  NUMBER(12) NOT NULL,
  ID_CTE_COMPLEMENTO             NUMBER(12) NOT NULL,
  CODIGO_MATERIAL                NUMBER(10),
  VALOR                          NUMBER(15,2),
  CONSTRAINT PK_CTE_COMPLEMENTO_COMPONENTE PRIMARY KEY (ID_CTE_COMPLEMENTO_COMPONENTE)
);

CREATE TABLE KORVEL_FIS.CTE_VALE_PEDAGIO (
  ID_CTE_VALE_PEDAGIO  NUMBER(12) NOT NULL,
  ID_CTE               NUMBER(12) NOT NULL,
  CNPJ_FORNECEDOR      VARCHAR2(18),
  NUMERO_COMPRA        VARCHAR2(20),
  CNPJ_PAGADOR         VARCHAR2(18),
  CONSTRAINT PK_CTE_VALE_PEDAGIO PRIMARY KEY (ID_CTE_VALE_PEDAGIO)
);

-- Vehicles: TIPO_VEICULO 0 traction, 1 trailer; TIPO_PROPRIEDADE_VEICULO P own, T another owner's.
CREATE TABLE KORVEL_FIS.CTE_VEICULO (
  ID_CTE_VEICULO            NUMBER(12) NOT NULL,
  ID_CTE                    NUMBER(12) NOT NULL,
  CODIGO_INTERNO            VARCHAR2(10),
  RENAVAM                   VARCHAR2(11),
  PLACA                     VARCHAR2(8),
  TARA                      NUMBER(6),
  CAPACIDADE_KG             VARCHAR2(10),
  CAPACIDADE_M3             NUMBER(4),
  TIPO_PROPRIEDADE_VEICULO  VARCHAR2(1),
  TIPO_VEICULO              NUMBER(1),
  TIPO_RODADO               VARCHAR2(2),
  TIPO_CARROCERIA           VARCHAR2(2),
  UF                        VARCHAR2(2),
  PROPRIETARIO_ID_ENTIDADE  NUMBER(12),
  PROPRIETARIO_RNTRC        VARCHAR2(8),
  PROPRIETARIO_UF           VARCHAR2(2),
  CONSTRAINT PK_CTE_VEICULO PRIMARY KEY (ID_CTE_VEICULO)
);

CREATE TABLE KORVEL_FIS.CTE_MOTORISTA (
  ID_CTE_MOTORISTA  NUMBER(12) NOT NULL,
  ID_CTE            NUMBER(12) NOT NULL,
  NOME              VARCHAR2(60),
  CPF               VARCHAR2(14),
  CONSTRAINT PK_CTE_MOTORISTA PRIMARY KEY (ID_CTE_MOTORISTA)
);

-- A trip's company (its CT-e are those its company emitted) and the CT-e of each trip order.
ALTER TABLE KORVEL_FIS.CTE_VIAGEM ADD (CODIGO_EMPRESA NUMBER(4));
ALTER TABLE KORVEL_FIS.CTE_VIAGEM_PEDIDO ADD (ID_CTE NUMBER(12));

-- The observations of a CT-e in typing.
CREATE TABLE KORVEL_FIS.CTE_OBSERVACAO (
  ID_CTE_OBSERVACAO  NUMBER(12) NOT NULL,
  ID_CTE             NUMBER(12) NOT NULL,
  OBSERVACAO         VARCHAR2(2000),
  CONSTRAINT PK_CTE_OBSERVACAO PRIMARY KEY (ID_CTE_OBSERVACAO)
);

-- The batch numbers of the CT-e sent to the manager together.
CREATE SEQUENCE KORVEL_FIS.SQ_CTE_NUMERO_LOTE START WITH 1 INCREMENT BY 1 NOCACHE;

-- The CT-e with its issuer (the company), its parties and the payer's data, as the tx2 builder reads it.
CREATE VIEW KORVEL_FIS.V_CTE AS
SELECT c.*,
       KORVEL.so_numero(em.cgc) EMITENTE_CNPJ, em.inscricao_estadual EMITENTE_IE, em.razao_social EMITENTE_RAZAO_SOCIAL,
       em.nome_fantasia EMITENTE_FANTASIA, em.endereco EMITENTE_LOGRADOURO, em.numero EMITENTE_NUMERO, em.bairro EMITENTE_BAIRRO,
       em.complemento_endereco EMITENTE_COMPLEMENTO, em.codigo_municipio_ibge EMITENTE_CODIGO_MUNICIPIO, em.regime_tributario,
       em.cidade EMITENTE_MUNICIPIO, em.cep EMITENTE_CEP, em.uf EMITENTE_UF, KORVEL.so_numero(em.fone) EMITENTE_FONE,
       es.codigo_orgao_sefaz EMITENTE_CODIGO_UF, es.fuso_horario FUSO_HORARIO,
       CASE WHEN LENGTH(KORVEL.so_numero(rem.cpf_cnpj)) = 14 THEN KORVEL.so_numero(rem.cpf_cnpj) END REMETENTE_CNPJ,
       CASE WHEN LENGTH(KORVEL.so_numero(rem.cpf_cnpj)) = 11 THEN KORVEL.so_numero(rem.cpf_cnpj) END REMETENTE_CPF,
       rem.rg_inscricao REMETENTE_IE,
       rem.nome REMETENTE_RAZAO_SOCIAL,
       rem.fantasia REMETENTE_FANTASIA,
       KORVEL.so_numero(rem.fone) REMETENTE_FONE,
       rem.endereco REMETENTE_LOGRADOURO,
       rem.numero REMETENTE_NUMERO,
       rem.complemento REMETENTE_COMPLEMENTO,
       rem.bairro REMETENTE_BAIRRO,
       rem.codigo_municipio REMETENTE_CODIGO_MUNICIPIO,
       rem.cidade REMETENTE_MUNICIPIO,
       rem.cep REMETENTE_CEP,
       rem.uf REMETENTE_UF,
       CASE WHEN rem.id_entidade IS NOT NULL THEN 1058 END REMETENTE_CODIGO_PAIS,
       CASE WHEN rem.id_entidade IS NOT NULL THEN 'BRASIL' END REMETENTE_PAIS,
       rem.e_mail REMETENTE_EMAIL,
       NVL(rem.nao_contribuinte_icms, 0) REMETENTE_NAO_CONTRIBUINTE,
       CASE WHEN LENGTH(KORVEL.so_numero(exp.cpf_cnpj)) = 14 THEN KORVEL.so_numero(exp.cpf_cnpj) END EXPEDIDOR_CNPJ,
       CASE WHEN LENGTH(KORVEL.so_numero(exp.cpf_cnpj)) = 11 THEN KORVEL.so_numero(exp.cpf_cnpj) END EXPEDIDOR_CPF,
       exp.rg_inscricao EXPEDIDOR_IE,
       exp.nome EXPEDIDOR_RAZAO_SOCIAL,
       exp.fantasia EXPEDIDOR_FANTASIA,
       KORVEL.so_numero(exp.fone) EXPEDIDOR_FONE,
       exp.endereco EXPEDIDOR_LOGRADOURO,
       exp.numero EXPEDIDOR_NUMERO,
       exp.complemento EXPEDIDOR_COMPLEMENTO,
       exp.bairro EXPEDIDOR_BAIRRO,
       exp.codigo_municipio EXPEDIDOR_CODIGO_MUNICIPIO,
       exp.cidade EXPEDIDOR_MUNICIPIO,
       exp.cep EXPEDIDOR_CEP,
       exp.uf EXPEDIDOR_UF,
       CASE WHEN exp.id_entidade IS NOT NULL THEN 1058 END EXPEDIDOR_CODIGO_PAIS,
       CASE WHEN exp.id_entidade IS NOT NULL THEN 'BRASIL' END EXPEDIDOR_PAIS,
       exp.e_mail EXPEDIDOR_EMAIL,
       NVL(exp.nao_contribuinte_icms, 0) EXPEDIDOR_NAO_CONTRIBUINTE,
       CASE WHEN LENGTH(KORVEL.so_numero(rec.cpf_cnpj)) = 14 THEN KORVEL.so_numero(rec.cpf_cnpj) END RECEBEDOR_CNPJ,
       CASE WHEN LENGTH(KORVEL.so_numero(rec.cpf_cnpj)) = 11 THEN KORVEL.so_numero(rec.cpf_cnpj) END RECEBEDOR_CPF,
       rec.rg_inscricao RECEBEDOR_IE,
       rec.nome RECEBEDOR_RAZAO_SOCIAL,
       rec.fantasia RECEBEDOR_FANTASIA,
       KORVEL.so_numero(rec.fone) RECEBEDOR_FONE,
       rec.endereco RECEBEDOR_LOGRADOURO,
       rec.numero RECEBEDOR_NUMERO,
       rec.complemento RECEBEDOR_COMPLEMENTO,
       rec.bairro RECEBEDOR_BAIRRO,
       rec.codigo_municipio RECEBEDOR_CODIGO_MUNICIPIO,
       rec.cidade RECEBEDOR_MUNICIPIO,
       rec.cep RECEBEDOR_CEP,
       rec.uf RECEBEDOR_UF,
       CASE WHEN rec.id_entidade IS NOT NULL THEN 1058 END RECEBEDOR_CODIGO_PAIS,
       CASE WHEN rec.id_entidade IS NOT NULL THEN 'BRASIL' END RECEBEDOR_PAIS,
       rec.e_mail RECEBEDOR_EMAIL,
       NVL(rec.nao_contribuinte_icms, 0) RECEBEDOR_NAO_CONTRIBUINTE,
       CASE WHEN LENGTH(KORVEL.so_numero(des.cpf_cnpj)) = 14 THEN KORVEL.so_numero(des.cpf_cnpj) END DESTINATARIO_CNPJ,
       CASE WHEN LENGTH(KORVEL.so_numero(des.cpf_cnpj)) = 11 THEN KORVEL.so_numero(des.cpf_cnpj) END DESTINATARIO_CPF,
       des.rg_inscricao DESTINATARIO_IE,
       des.nome DESTINATARIO_RAZAO_SOCIAL,
       des.fantasia DESTINATARIO_FANTASIA,
       KORVEL.so_numero(des.fone) DESTINATARIO_FONE,
       des.endereco DESTINATARIO_LOGRADOURO,
       des.numero DESTINATARIO_NUMERO,
       des.complemento DESTINATARIO_COMPLEMENTO,
       des.bairro DESTINATARIO_BAIRRO,
       des.codigo_municipio DESTINATARIO_CODIGO_MUNICIPIO,
       des.cidade DESTINATARIO_MUNICIPIO,
       des.cep DESTINATARIO_CEP,
       des.uf DESTINATARIO_UF,
       CASE WHEN des.id_entidade IS NOT NULL THEN 1058 END DESTINATARIO_CODIGO_PAIS,
       CASE WHEN des.id_entidade IS NOT NULL THEN 'BRASIL' END DESTINATARIO_PAIS,
       des.e_mail DESTINATARIO_EMAIL,
       NVL(des.nao_contribuinte_icms, 0) DESTINATARIO_NAO_CONTRIBUINTE,
       CASE WHEN LENGTH(KORVEL.so_numero(tom.cpf_cnpj)) = 14 THEN KORVEL.so_numero(tom.cpf_cnpj) END TOMADOR_CNPJ,
       CASE WHEN LENGTH(KORVEL.so_numero(tom.cpf_cnpj)) = 11 THEN KORVEL.so_numero(tom.cpf_cnpj) END TOMADOR_CPF,
       tom.rg_inscricao TOMADOR_IE,
       tom.nome TOMADOR_RAZAO_SOCIAL,
       tom.fantasia TOMADOR_FANTASIA,
       KORVEL.so_numero(tom.fone) TOMADOR_FONE,
       tom.endereco TOMADOR_LOGRADOURO,
       tom.numero TOMADOR_NUMERO,
       tom.complemento TOMADOR_COMPLEMENTO,
       tom.bairro TOMADOR_BAIRRO,
       tom.codigo_municipio TOMADOR_CODIGO_MUNICIPIO,
       tom.cidade TOMADOR_MUNICIPIO,
       tom.cep TOMADOR_CEP,
       tom.uf TOMADOR_UF,
       CASE WHEN tom.id_entidade IS NOT NULL THEN 1058 END TOMADOR_CODIGO_PAIS,
       CASE WHEN tom.id_entidade IS NOT NULL THEN 'BRASIL' END TOMADOR_PAIS,
       tom.e_mail TOMADOR_EMAIL,
       NVL(tom.nao_contribuinte_icms, 0) TOMADOR_NAO_CONTRIBUINTE,
       CASE WHEN LENGTH(KORVEL.so_numero(ret.cpf_cnpj)) = 14 THEN KORVEL.so_numero(ret.cpf_cnpj) END RETIRADA_CNPJ,
       CASE WHEN LENGTH(KORVEL.so_numero(ret.cpf_cnpj)) = 11 THEN KORVEL.so_numero(ret.cpf_cnpj) END RETIRADA_CPF,
       ret.rg_inscricao RETIRADA_IE,
       ret.nome RETIRADA_RAZAO_SOCIAL,
       ret.fantasia RETIRADA_FANTASIA,
       KORVEL.so_numero(ret.fone) RETIRADA_FONE,
       ret.endereco RETIRADA_LOGRADOURO,
       ret.numero RETIRADA_NUMERO,
       ret.complemento RETIRADA_COMPLEMENTO,
       ret.bairro RETIRADA_BAIRRO,
       ret.codigo_municipio RETIRADA_CODIGO_MUNICIPIO,
       ret.cidade RETIRADA_MUNICIPIO,
       ret.cep RETIRADA_CEP,
       ret.uf RETIRADA_UF,
       CASE WHEN ret.id_entidade IS NOT NULL THEN 1058 END RETIRADA_CODIGO_PAIS,
       CASE WHEN ret.id_entidade IS NOT NULL THEN 'BRASIL' END RETIRADA_PAIS,
       ret.e_mail RETIRADA_EMAIL,
       NVL(ret.nao_contribuinte_icms, 0) RETIRADA_NAO_CONTRIBUINTE
  FROM KORVEL_FIS.CTE c, KORVEL_FIS.EMPRESA em, KORVEL_MAT.ESTADO es, KORVEL_VEN.ENTIDADE rem, KORVEL_VEN.ENTIDADE exp, KORVEL_VEN.ENTIDADE rec, KORVEL_VEN.ENTIDADE des, KORVEL_VEN.ENTIDADE tom, KORVEL_VEN.ENTIDADE ret
 WHERE em.codigo_empresa (+) = c.codigo_empresa
   AND es.uf (+) = em.uf
   AND rem.id_entidade (+) = c.REMETENTE_ID_ENTIDADE
   AND exp.id_entidade (+) = c.EXPEDIDOR_ID_ENTIDADE
   AND rec.id_entidade (+) = c.RECEBEDOR_ID_ENTIDADE
   AND des.id_entidade (+) = c.DESTINATARIO_ID_ENTIDADE
   AND tom.id_entidade (+) = c.TOMADOR_ID_ENTIDADE
   AND ret.id_entidade (+) = c.RETIRADA_ID_ENTIDADE
;

-- The ICMS-ST retained on an outgoing invoice of a romaneio, which the romaneio's billing undo reads.
CREATE TABLE KORVEL_VEN.CONTROLE_ICMSST_RETIDO (
  ID_CONTROLE_ICMSST_RETIDO  NUMBER(12) NOT NULL,
  SEQUENCIAL_NOTA_SAIDA      NUMBER(12) NOT NULL,
  VALOR_ICMSST_RETIDO        NUMBER(15,2),
  CONSTRAINT PK_CONTROLE_ICMSST_RETIDO PRIMARY KEY (ID_CONTROLE_ICMSST_RETIDO)
);
