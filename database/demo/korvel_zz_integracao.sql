-- Demo integration console: the web-hook API with its reclassification endpoint (the address of a
-- service on the workstation; credentials are set by the administrator), and EFD item types.

INSERT INTO KORVEL_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, TIPO_INTEGRACAO_API) VALUES (1, 'TolvexWebhooks', 'http://127.0.0.1:8085/webhooks/', NULL, NULL, 1);
INSERT INTO KORVEL_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE, FREQUENCIA, RESOLVE_AUTOMATICO) VALUES (1, 1, 'Reclassificacao', 'estoque/reclassificacao', 0, 0);

INSERT INTO KORVEL_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO, DESCRICAO) VALUES (1, '00', 'Mercadoria para Revenda');
INSERT INTO KORVEL_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO, DESCRICAO) VALUES (2, '01', 'Matéria-prima');
INSERT INTO KORVEL_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO, DESCRICAO) VALUES (5, '04', 'Produto Acabado');
