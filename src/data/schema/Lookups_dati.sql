-- Rows of the fixed lists. The keys are explicit: other tables and the program
-- refer to them.

-- Meanings the program relies on.
INSERT INTO "ListaTipologiaAssistenza" ("ID", "Descrizione") VALUES
  (1, 'Assistito SSN'),
  (2, 'Libera professione');

INSERT INTO "ListaStatoPatologia" ("ID", "Descrizione") VALUES
  (1, 'Risolto'),
  (2, 'Attivo'),
  (3, 'Cronico');

INSERT INTO "ListaCategorieAllergie" ("ID", "Descrizione") VALUES
  (1, 'Farmaci'),
  (2, 'Principi Attivi'),
  (3, 'Classi ATC'),
  (4, 'Alimenti'),
  (5, 'Contatto'),
  (6, 'Inalazione');

INSERT INTO "ListaDosiVaccinazione" ("IDNumeroDoseVaccinazione", "Descrizione") VALUES
  (1, '1ª'),
  (2, '2ª'),
  (3, '3ª'),
  (4, '4ª'),
  (5, '5ª'),
  (6, 'Unica'),
  (7, 'Richiamo');

INSERT INTO "ListaCategoriePrestazioni" ("IDCategoria", "Descrizione") VALUES
  (1, 'Laboratorio'),
  (2, 'Strumentali'),
  (3, 'Visite Spec.'),
  (4, 'Altri');

INSERT INTO "ListaTipiGruppiPrestazioni" ("IDTipoGruppo", "Descrizione") VALUES
  (1, 'Per patologia'),
  (2, 'Per sintomo');

INSERT INTO "ListaClassiDiEtaValoriNormali" ("IDClasseEta", "Descrizione") VALUES
  (1, 'Tutte le età'),
  (2, 'Fino a 1 anno'),
  (3, 'Minori di 18 anni'),
  (4, 'Da 18 a 64 anni'),
  (5, 'Da 65 anni'),
  (6, 'Intervallo di età');

-- Starting values of the installation (the practice may change the editable ones).

INSERT INTO "ListaGruppoSanguigno" ("ID", "Descrizione") VALUES
  (1, '0'),
  (2, 'A'),
  (3, 'B'),
  (4, 'AB');

INSERT INTO "ListaFattoreRH" ("ID", "Descrizione") VALUES
  (1, 'Positivo'),
  (2, 'Negativo');

-- The patients imported from the health authority's file get kind 1.
INSERT INTO "ListaDescrizioniTelefono" ("IdTipo", "Descrizione") VALUES
  (1, 'Casa'),
  (2, 'Cellulare'),
  (3, 'Ufficio'),
  (4, 'Fax');

INSERT INTO "ListaGradoIstruzione" ("ID", "Descrizione") VALUES
  (1, 'Nessuno'),
  (2, 'Licenza elementare'),
  (3, 'Licenza media'),
  (4, 'Qualifica professionale'),
  (5, 'Diploma di scuola superiore'),
  (6, 'Laurea'),
  (7, 'Specializzazione post-laurea');

INSERT INTO "ListaRitmoCardiaco" ("ID", "Descrizione") VALUES
  (1, 'Regolare'),
  (2, 'Irregolare'),
  (3, 'Extrasistolico'),
  (4, 'Fibrillazione atriale'),
  (5, 'Flutter atriale');

INSERT INTO "ListaReazioniVaccinazione" ("IDReazioneVaccinazione", "Descrizione") VALUES
  (1, 'Febbre'),
  (2, 'Dolore nella sede di iniezione'),
  (3, 'Arrossamento nella sede di iniezione'),
  (4, 'Gonfiore nella sede di iniezione'),
  (5, 'Eruzione cutanea'),
  (6, 'Reazione allergica'),
  (7, 'Convulsioni febbrili'),
  (8, 'Altro');

-- The vaccines of the national vaccination plan (PNPV 2023-2025) with the doses of
-- each course; "Obbligatorio" marks the ten made compulsory for minors by law
-- 119/2017. Polio, diphtheria, tetanus and pertussis: three doses of the hexavalent
-- vaccine in the first year, one at 6 years, one in adolescence (then a diphtheria-
-- tetanus-pertussis booster every ten years). Rotavirus: two doses (three with the
-- pentavalent vaccine). HPV: two doses (three when started at 15 or later).
-- Influenza: one dose each season. Herpes zoster: the two doses of the recombinant
-- vaccine. Hepatitis A: two doses, offered to people at risk.
INSERT INTO "ListaVaccini" ("IDVaccino", "Nome", "Obbligatorio", "NumeroDosi") VALUES
  (1, 'Anti-poliomielite', 1, 5),
  (2, 'Anti-difterica', 1, 5),
  (3, 'Anti-tetanica', 1, 5),
  (4, 'Anti-epatite B', 1, 3),
  (5, 'Anti-pertosse', 1, 5),
  (6, 'Anti-Haemophilus influenzae tipo b', 1, 3),
  (7, 'Anti-morbillo', 1, 2),
  (8, 'Anti-rosolia', 1, 2),
  (9, 'Anti-parotite', 1, 2),
  (10, 'Anti-varicella', 1, 2),
  (11, 'Anti-pneumococcica', 0, 3),
  (12, 'Anti-meningococcica B', 0, 3),
  (13, 'Anti-meningococcica C', 0, 1),
  (14, 'Anti-meningococcica ACWY', 0, 1),
  (15, 'Anti-rotavirus', 0, 2),
  (16, 'Anti-papillomavirus (HPV)', 0, 2),
  (17, 'Anti-epatite A', 0, 2),
  (18, 'Anti-influenzale', 0, 1),
  (19, 'Anti-herpes zoster', 0, 2);

INSERT INTO "ListaAllergeni" ("ID", "Descrizione", "IDCategoria") VALUES
  (1, 'Latte', 4),
  (2, 'Uova', 4),
  (3, 'Arachidi', 4),
  (4, 'Frutta a guscio', 4),
  (5, 'Pesce', 4),
  (6, 'Crostacei', 4),
  (7, 'Molluschi', 4),
  (8, 'Soia', 4),
  (9, 'Glutine', 4),
  (10, 'Sedano', 4),
  (11, 'Senape', 4),
  (12, 'Sesamo', 4),
  (13, 'Nichel', 5),
  (14, 'Cromo', 5),
  (15, 'Cobalto', 5),
  (16, 'Lattice', 5),
  (17, 'Profumi', 5),
  (18, 'Conservanti', 5),
  (19, 'Pollini di graminacee', 6),
  (20, 'Pollini di parietaria', 6),
  (21, 'Pollini di betulla', 6),
  (22, 'Acari della polvere', 6),
  (23, 'Epiteli di gatto', 6),
  (24, 'Epiteli di cane', 6),
  (25, 'Muffe', 6);

INSERT INTO "ListaReazioniAllergie" ("ID", "Descrizione") VALUES
  (1, 'Orticaria'),
  (2, 'Dermatite'),
  (3, 'Rinite'),
  (4, 'Congiuntivite'),
  (5, 'Asma'),
  (6, 'Angioedema'),
  (7, 'Disturbi gastrointestinali'),
  (8, 'Shock anafilattico');

INSERT INTO "ListaConsumoSostanzeNocive" ("ID", "Descrizione") VALUES
  (1, 'Nessuno'),
  (2, 'Occasionale'),
  (3, 'Moderato'),
  (4, 'Elevato'),
  (5, 'Ex consumatore');

INSERT INTO "ListaAlimentazione" ("ID", "Descrizione") VALUES
  (1, 'Onnivora'),
  (2, 'Vegetariana'),
  (3, 'Vegana'),
  (4, 'Ipocalorica'),
  (5, 'Iposodica'),
  (6, 'Per diabetici'),
  (7, 'Senza glutine');

INSERT INTO "ListaQuantitativoPasti" ("ID", "Descrizione") VALUES
  (1, 'Scarso'),
  (2, 'Normale'),
  (3, 'Abbondante');

INSERT INTO "ListaPasti" ("ID", "Descrizione") VALUES
  (1, 'Regolari'),
  (2, 'Irregolari'),
  (3, 'Pasto unico'),
  (4, 'Spuntini frequenti');

INSERT INTO "ListaStupefacenti" ("ID", "Descrizione") VALUES
  (1, 'Cannabinoidi'),
  (2, 'Cocaina'),
  (3, 'Eroina'),
  (4, 'Amfetamine'),
  (5, 'Ecstasy'),
  (6, 'Allucinogeni'),
  (7, 'Altro');

INSERT INTO "ListaStatiAlvo" ("ID", "Descrizione") VALUES
  (1, 'Regolare'),
  (2, 'Stitico'),
  (3, 'Diarroico'),
  (4, 'Alterno');

INSERT INTO "ListaIncontinenzaFecale" ("ID", "Descrizione") VALUES
  (1, 'Assente'),
  (2, 'Occasionale'),
  (3, 'Frequente'),
  (4, 'Totale');

INSERT INTO "ListaDiuresi" ("ID", "Descrizione") VALUES
  (1, 'Regolare'),
  (2, 'Poliuria'),
  (3, 'Oliguria'),
  (4, 'Pollachiuria'),
  (5, 'Nicturia'),
  (6, 'Disuria');

INSERT INTO "ListaIncontinenzaUrinaria" ("ID", "Descrizione") VALUES
  (1, 'Assente'),
  (2, 'Da sforzo'),
  (3, 'Da urgenza'),
  (4, 'Mista'),
  (5, 'Notturna');

INSERT INTO "ListaDigestione" ("ID", "Descrizione") VALUES
  (1, 'Regolare'),
  (2, 'Lenta'),
  (3, 'Difficoltosa'),
  (4, 'Pirosi'),
  (5, 'Meteorismo');

INSERT INTO "ListaSonno" ("ID", "Descrizione") VALUES
  (1, 'Regolare'),
  (2, 'Difficoltà di addormentamento'),
  (3, 'Risvegli notturni'),
  (4, 'Risveglio precoce'),
  (5, 'Russamento'),
  (6, 'Sonnolenza diurna');

INSERT INTO "ListaCicloMestruale" ("ID", "Descrizione") VALUES
  (1, 'Regolare'),
  (2, 'Irregolare'),
  (3, 'Dismenorrea'),
  (4, 'Menorragia'),
  (5, 'Amenorrea'),
  (6, 'Polimenorrea'),
  (7, 'Oligomenorrea');

INSERT INTO "ListaContraccettivi" ("ID", "Descrizione") VALUES
  (1, 'Pillola estroprogestinica'),
  (2, 'Pillola progestinica'),
  (3, 'Spirale (IUD)'),
  (4, 'Anello vaginale'),
  (5, 'Cerotto'),
  (6, 'Impianto sottocutaneo'),
  (7, 'Profilattico'),
  (8, 'Metodi naturali');

INSERT INTO "ListaMenopausa" ("ID", "Descrizione") VALUES
  (1, 'Fisiologica'),
  (2, 'Precoce'),
  (3, 'Chirurgica'),
  (4, 'Iatrogena');

INSERT INTO "ListaSport" ("ID", "Descrizione") VALUES
  (1, 'Atletica leggera'),
  (2, 'Calcio'),
  (3, 'Ciclismo'),
  (4, 'Corsa'),
  (5, 'Nuoto'),
  (6, 'Pallacanestro'),
  (7, 'Pallavolo'),
  (8, 'Palestra'),
  (9, 'Sci'),
  (10, 'Tennis'),
  (11, 'Altro');

INSERT INTO "ListaLivelloSport" ("ID", "Descrizione") VALUES
  (1, 'Amatoriale'),
  (2, 'Agonistico'),
  (3, 'Professionistico');

INSERT INTO "ListaTurni" ("ID", "Descrizione") VALUES
  (1, 'Diurno'),
  (2, 'Notturno'),
  (3, 'A turni alterni'),
  (4, 'A ciclo continuo');

INSERT INTO "ListaImpegnoLavorativo" ("ID", "Descrizione") VALUES
  (1, 'Leggero'),
  (2, 'Moderato'),
  (3, 'Pesante');

INSERT INTO "ListaCauseHandicap" ("ID", "Descrizione") VALUES
  (1, 'Congenita'),
  (2, 'Malattia'),
  (3, 'Infortunio sul lavoro'),
  (4, 'Incidente stradale'),
  (5, 'Altro incidente'),
  (6, 'Altro');

INSERT INTO "ListaPatologieAnamnesiFamiliare" ("ID", "Descrizione") VALUES
  (1, 'Ipertensione arteriosa'),
  (2, 'Cardiopatia ischemica'),
  (3, 'Ictus cerebrale'),
  (4, 'Diabete mellito'),
  (5, 'Dislipidemia'),
  (6, 'Obesità'),
  (7, 'Tumori'),
  (8, 'Asma e allergie'),
  (9, 'Malattie della tiroide'),
  (10, 'Malattie renali'),
  (11, 'Epatopatie'),
  (12, 'Malattie psichiatriche'),
  (13, 'Demenze');

INSERT INTO "ListaReparti" ("ID", "Descrizione") VALUES
  (1, 'Medicina generale'),
  (2, 'Chirurgia generale'),
  (3, 'Cardiologia'),
  (4, 'Pneumologia'),
  (5, 'Gastroenterologia'),
  (6, 'Nefrologia'),
  (7, 'Neurologia'),
  (8, 'Oncologia'),
  (9, 'Geriatria'),
  (10, 'Malattie infettive'),
  (11, 'Ortopedia e traumatologia'),
  (12, 'Urologia'),
  (13, 'Ostetricia e ginecologia'),
  (14, 'Pediatria'),
  (15, 'Otorinolaringoiatria'),
  (16, 'Oculistica'),
  (17, 'Dermatologia'),
  (18, 'Psichiatria'),
  (19, 'Terapia intensiva');

INSERT INTO "ListaPosologia" ("ID", "Descrizione") VALUES
  (1, '1 compressa al giorno'),
  (2, '1 compressa 2 volte al giorno'),
  (3, '1 compressa 3 volte al giorno'),
  (4, '1 compressa al bisogno'),
  (5, '1 capsula al giorno'),
  (6, '1 bustina al giorno'),
  (7, '1 bustina 2 volte al giorno'),
  (8, '1 fiala al giorno'),
  (9, '1 applicazione 2 volte al giorno'),
  (10, '1 supposta al bisogno'),
  (11, '2 spruzzi 2 volte al giorno');

INSERT INTO "ListaUDMLaboratorio" ("IDUDM", "Unita") VALUES
  (1, 'mg/dl'),
  (2, 'g/dl'),
  (3, 'mmol/l'),
  (4, 'µmol/l'),
  (5, 'mEq/l'),
  (6, 'U/l'),
  (7, 'UI/l'),
  (8, '%'),
  (9, 'x10³/µl'),
  (10, 'x10⁶/µl'),
  (11, 'fl'),
  (12, 'pg'),
  (13, 'ng/ml'),
  (14, 'pg/ml'),
  (15, 'µg/dl'),
  (16, 'µUI/ml'),
  (17, 'mg/l'),
  (18, 'g/l'),
  (19, 'mm/h'),
  (20, 'sec'),
  (21, 'ml/min');

INSERT INTO "ListaGruppiEnumerativiLaboratorio" ("IDGruppo", "NomeGruppo") VALUES
  (1, 'Negativo/Positivo'),
  (2, 'Assente/Presente'),
  (3, 'Assente/Tracce/+/++/+++');

INSERT INTO "ListaEnumerativiLaboratorio" ("IDGruppoEnumerativo", "IDValoreEnumerativo", "Descrizione") VALUES
  (1, 1, 'Negativo'),
  (1, 2, 'Positivo'),
  (2, 1, 'Assente'),
  (2, 2, 'Presente'),
  (3, 1, 'Assente'),
  (3, 2, 'Tracce'),
  (3, 3, '+'),
  (3, 4, '++'),
  (3, 5, '+++');

INSERT INTO "listaTipiAppuntamenti" ("IDTipoAppuntamento", "Descrizione") VALUES
  (1, 'Visita'),
  (2, 'Controllo'),
  (3, 'Visita domiciliare'),
  (4, 'Ricette'),
  (5, 'Certificato'),
  (6, 'Altro');
