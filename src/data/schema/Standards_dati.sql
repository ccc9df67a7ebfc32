-- Fixed rows of the reference database.

-- ICD-9-CM chapters and the two supplementary classifications: the catalogue's first level.
-- Cod_CIM holds the chapter's code range; the builder files every category under the
-- chapter whose range holds it.
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (1, '001-139', 'Malattie infettive e parassitarie (001-139)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (2, '140-239', 'Tumori (140-239)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (3, '240-279', 'Malattie delle ghiandole endocrine, della nutrizione e del metabolismo, e disturbi immunitari (240-279)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (4, '280-289', 'Malattie del sangue e degli organi emopoietici (280-289)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (5, '290-319', 'Disturbi psichici (290-319)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (6, '320-389', 'Malattie del sistema nervoso e degli organi di senso (320-389)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (7, '390-459', 'Malattie del sistema circolatorio (390-459)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (8, '460-519', 'Malattie dell''apparato respiratorio (460-519)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (9, '520-579', 'Malattie dell''apparato digerente (520-579)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (10, '580-629', 'Malattie dell''apparato genitourinario (580-629)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (11, '630-679', 'Complicazioni della gravidanza, del parto e del puerperio (630-679)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (12, '680-709', 'Malattie della pelle e del tessuto sottocutaneo (680-709)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (13, '710-739', 'Malattie del sistema osteomuscolare e del tessuto connettivo (710-739)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (14, '740-759', 'Malformazioni congenite (740-759)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (15, '760-779', 'Alcune condizioni morbose di origine perinatale (760-779)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (16, '780-799', 'Sintomi, segni e stati morbosi mal definiti (780-799)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (17, '800-999', 'Traumatismi e avvelenamenti (800-999)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (18, 'V01-V86', 'Classificazione supplementare dei fattori che influenzano lo stato di salute e il ricorso ai servizi sanitari (V01-V86)', '', 0, 0, 0, 1);
INSERT INTO "PatologieCIM" ("ID", "Cod_CIM", "Descrizione", "Note", "Liv1", "Liv2", "Liv3", "HaFigli") VALUES (19, 'E800-E999', 'Classificazione supplementare delle cause esterne di traumatismo e avvelenamento (E800-E999)', '', 0, 0, 0, 1);
