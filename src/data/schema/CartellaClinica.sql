-- Clinical database: patients, clinical record, users, appointments, invoices.
-- Every patient table cascades from "Anagrafica"; keys are never reused.
-- The drug tables, the ICD-9-CM catalogue and the vaccine list are not here: the
-- clinical connection attaches the other files, so queries reach them unqualified.
-- Columns that refer to tables of other files, or that use 0/-1 for "none", carry
-- no foreign key.

-- Exemption catalogue (filled from the national exemption lists).
CREATE TABLE "ListaEsenzioni" (
  "IDEsenzione" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Codice" VARCHAR(10),
  "Descrizione" VARCHAR(500)
);

-- Users of the program: administrator, doctors and secretaries.
-- "Password" holds an Argon2id hash (crypto_pwhash_str, up to 128 characters),
-- never the typed password.
CREATE TABLE "Medici" (
  "IDMedico" INTEGER PRIMARY KEY AUTOINCREMENT,
  "UserName" VARCHAR(50),
  "Password" VARCHAR(255),
  "TipoUtente" INTEGER DEFAULT 1,
  "Titolo" VARCHAR(10),
  "Cognome" VARCHAR(50),
  "Nome" VARCHAR(50),
  "CodiceFiscale" VARCHAR(50),
  "PartitaIVA" VARCHAR(50),
  "Indirizzo" VARCHAR(255),
  "Numero" VARCHAR(10),
  "CAP" VARCHAR(5),
  "IDCitta" INTEGER,
  "Telefono" VARCHAR(50),
  "Email" VARCHAR(50),
  "Fax" VARCHAR(50),
  "DataLaurea" DATE,
  "IDProvinciaIscrizioneOrdine" INTEGER,
  "NumeroIscrizioneOrdine" VARCHAR(50),
  "FlagConvenzionatoSSN" BOOLEAN NOT NULL DEFAULT 0,
  "IDRegioneConvenzionato" INTEGER,
  "NumeroConvenzionato" INTEGER,
  "IDProvinciaASL" INTEGER,
  "CodiceASL" VARCHAR(6),
  "CodiceINPS" VARCHAR(30),
  "CodiceINAIL" VARCHAR(30),
  "Timbro" TEXT
);

-- A doctor's specialisations. "ID" is added so that each row can be edited on its own.
CREATE TABLE "MediciSpecializzazione" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDMedico" INTEGER NOT NULL REFERENCES "Medici"("IDMedico") ON DELETE CASCADE,
  "Data" DATE,
  "Descrizione" VARCHAR(255)
);
CREATE INDEX "MediciSpecializzazione_IDMedico" ON "MediciSpecializzazione"("IDMedico");

-- Employers (occupational edition; read only by the program). Besides the name, the
-- columns are those that document filling and invoices read.
CREATE TABLE "Aziende" (
  "IDAzienda" INTEGER PRIMARY KEY AUTOINCREMENT,
  "RagioneSociale" VARCHAR(255),
  "IndirizzoSede" VARCHAR(255),
  "NumeroCivicoSede" VARCHAR(10),
  "CapSede" VARCHAR(6),
  "IDComuneSede" INTEGER DEFAULT 0,
  "IndirizzoFatturazione" VARCHAR(255),
  "NumeroCivicoFatturazione" VARCHAR(10),
  "CapFatturazione" VARCHAR(6),
  "IDComuneFatturazione" INTEGER DEFAULT 0,
  "PIVA" VARCHAR(30),
  "CodiceFiscale" VARCHAR(30)
);

-- Patient register, one row a patient.
CREATE TABLE "Anagrafica" (
  "IDPaziente" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Cognome" VARCHAR(50),
  "Nome" VARCHAR(50),
  "Maschio" BOOLEAN NOT NULL DEFAULT 0,
  "Data_nascita" DATE,
  "ID_Citta_Nascita" INTEGER,
  "ID_Stato_Nascita" INTEGER,
  "Residenza_indirizzo" VARCHAR(100),
  "Residenza_numero" VARCHAR(20),
  "Residenza_CAP" VARCHAR(6),
  "Residenza_ID_Citta" INTEGER,
  "Nome_padre" VARCHAR(50),
  "Nome_madre" VARCHAR(50),
  "Cognome_madre" VARCHAR(50),
  "ASL_codice_fiscale" VARCHAR(50),
  "ASL_numero" VARCHAR(50),
  "ASL_numero_libretto" VARCHAR(50),
  "ASL_DSS" VARCHAR(50),
  "ASL_IDProv" INTEGER,
  "ASL_data_iscrizione" DATE,
  "ASL_revoca" BOOLEAN NOT NULL DEFAULT 0,
  "ASL_data_revoca" DATE,
  "IDMedico" INTEGER,
  "IDTipoAssistenza" INTEGER,
  "ID_Grado_istruzione" INTEGER,
  "ID_Stato_civile" INTEGER,
  "ID_Religione" INTEGER,
  "Professione" VARCHAR(50),
  "Deceduto" BOOLEAN NOT NULL DEFAULT 0,
  "Data_decesso" DATE,
  "ID_Citta_Decesso" INTEGER,
  "TDP" INTEGER DEFAULT 0,
  "Note" TEXT,
  "IDAzienda" INTEGER,
  -- The patient list's search keys, written by the program with the row: surname,
  -- blank, first name, and the tax code, without case and accents. They compare
  -- character by character on every back end, whatever the server's language.
  "NominativoPiegato" VARCHAR(255) COLLATE BINARY,
  "CodiceFiscalePiegato" VARCHAR(50) COLLATE BINARY
);
CREATE INDEX "Anagrafica_Cognome_Nome" ON "Anagrafica"("Cognome", "Nome");
CREATE INDEX "Anagrafica_CodiceFiscale" ON "Anagrafica"("ASL_codice_fiscale");
CREATE INDEX "Anagrafica_IDMedico" ON "Anagrafica"("IDMedico");
-- The patient list searches and sorts on the folded keys. The filter columns ride
-- along so that filters are judged on the index alone; the tax-code index also holds
-- the name its matches are sorted by.
CREATE INDEX "Anagrafica_Nominativo_Piegato" ON "Anagrafica"("NominativoPiegato",
  "IDPaziente", "IDTipoAssistenza", "IDMedico", "ASL_revoca", "Deceduto", "Data_nascita");
CREATE INDEX "Anagrafica_CodiceFiscale_Piegato" ON "Anagrafica"("CodiceFiscalePiegato", "NominativoPiegato",
  "IDPaziente", "IDTipoAssistenza", "IDMedico", "ASL_revoca", "Deceduto", "Data_nascita");

-- A patient's phone numbers; "IDTipo" is "ListaDescrizioniTelefono"."IdTipo".
CREATE TABLE "AnagraficaTelefono" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "IDTipo" INTEGER,
  "Numero" VARCHAR(50),
  "Reperibile" VARCHAR(255)
);
CREATE INDEX "AnagraficaTelefono_IDPaziente" ON "AnagraficaTelefono"("IDPaziente");
CREATE INDEX "AnagraficaTelefono_Numero" ON "AnagraficaTelefono"("Numero");

-- Kept for the demographics form, which opens it; photos themselves are files.
-- One row a patient; the picture column is ours (nothing reads it yet).
CREATE TABLE "Foto" (
  "IDPaziente" INTEGER NOT NULL PRIMARY KEY REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "Foto" BLOB
);

-- Clinical diary: one row for each record shown in the diary; (CodiceEvento,
-- IDRecordEvento) names the source record (1 visit, 2 therapy, 3 test request,
-- 4 test result, 5 free prescription, 6 vaccine administration).
-- "ID" is added so that each row can be edited on its own.
CREATE TABLE "Diario Clinico" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "Data" DATE,
  "Descrizione" VARCHAR(255),
  "CodiceEvento" INTEGER NOT NULL,
  "IDRecordEvento" INTEGER NOT NULL,
  "IDCodiceCIM" INTEGER DEFAULT 0
);
CREATE UNIQUE INDEX "Diario Clinico_Evento" ON "Diario Clinico"("CodiceEvento", "IDRecordEvento");
CREATE INDEX "Diario Clinico_IDPaziente_Data" ON "Diario Clinico"("IDPaziente", "Data");

-- The documents issued to a patient (certificates and letters filled from the
-- templates), each a file of the patient's own folder among the archive's documents,
-- never written over. An archive older than it gets it at its first start, so no
-- file must have it.
CREATE TABLE IF NOT EXISTS "DocumentiPaziente" (
  "IDDocumento" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "Data" DATE,
  "Descrizione" VARCHAR(255),
  "File" VARCHAR(255) NOT NULL
);
CREATE INDEX IF NOT EXISTS "DocumentiPaziente_IDPaziente" ON "DocumentiPaziente"("IDPaziente");

-- Current problems coded by the ICD-9-CM catalogue ("IDCodiceCIM" = "PatologieCIM"."ID").
CREATE TABLE "Problemi Correnti" (
  "IDProblemaCorrente" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "IDCodiceCIM" INTEGER DEFAULT 0,
  "DataInsorgenza" DATE,
  "IDStato" INTEGER DEFAULT 2,
  "Note" TEXT
);
CREATE INDEX "Problemi Correnti_IDPaziente" ON "Problemi Correnti"("IDPaziente");

-- Remote pathological history: past or resolved problems.
CREATE TABLE "AnamnesiRemota" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "Codice_CIM" INTEGER DEFAULT 0,
  "Eta_insorgenza_AA" INTEGER,
  "Eta_insorgenza_MM" INTEGER,
  "IDStato" INTEGER,
  "Flag_Ricovero" BOOLEAN NOT NULL DEFAULT 0,
  "Data_ingresso" DATE,
  "Data_dimissioni" DATE,
  "Ospedale" VARCHAR(50),
  "ID_Comune" INTEGER DEFAULT 0,
  "Cognome_medico_referente" VARCHAR(50),
  "Nome_medico_referente" VARCHAR(50),
  "Telefono" VARCHAR(50),
  "ID_Reparto" INTEGER,
  "Note" TEXT,
  "Diagnosi" TEXT,
  "Lettera_dimissioni" TEXT
);
CREATE INDEX "AnamnesiRemota_IDPaziente" ON "AnamnesiRemota"("IDPaziente");

-- One general note of the remote history per patient.
CREATE TABLE "AnamnesiRemotaNote" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "Nota" TEXT
);
CREATE UNIQUE INDEX "AnamnesiRemotaNote_IDPaziente" ON "AnamnesiRemotaNote"("IDPaziente");

-- Working history.
CREATE TABLE "AnamnesiLavorativa" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "Professione" VARCHAR(50),
  "Azienda" VARCHAR(50),
  "OreSettimanali" INTEGER,
  "DataInizio" DATE,
  "DataFine" DATE,
  "IDTurno" INTEGER,
  "IDImpegno" INTEGER,
  "Note" TEXT
);
CREATE INDEX "AnamnesiLavorativa_IDPaziente" ON "AnamnesiLavorativa"("IDPaziente");

-- Sports history.
CREATE TABLE "AnamnesiSportiva" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "IDSport" INTEGER,
  "IDLivello" INTEGER,
  "DataInizio" DATE,
  "DataFine" DATE,
  "Note" TEXT
);
CREATE INDEX "AnamnesiSportiva_IDPaziente" ON "AnamnesiSportiva"("IDPaziente");

-- Handicaps; "EtaInsorgenza" is the age at onset in years.
CREATE TABLE "AnamnesiHandicap" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "Descrizione" VARCHAR(50),
  "IDCausa" INTEGER,
  "EtaInsorgenza" INTEGER,
  "Note" TEXT
);
CREATE INDEX "AnamnesiHandicap_IDPaziente" ON "AnamnesiHandicap"("IDPaziente");

-- Allergies and intolerances. "IDAllergene" is a drug code (category 1), an active
-- principle code (2), 0 for an ATC class (3, code in "ClasseATC") or a
-- "ListaAllergeni"."ID" (above 3).
CREATE TABLE "AnamnesiAllergologica" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "Allergia" BOOLEAN NOT NULL DEFAULT 0,
  "IDCategoria" INTEGER,
  "IDAllergene" INTEGER DEFAULT 0,
  "ClasseATC" VARCHAR(8),
  "IDReazione" INTEGER,
  "DataInsorgenza" DATE,
  "DataFine" DATE,
  "Note" VARCHAR(50)
);
CREATE INDEX "AnamnesiAllergologica_IDPaziente" ON "AnamnesiAllergologica"("IDPaziente");

-- Lifestyle, one row a patient. The consumption kinds are keys of
-- "ListaConsumoSostanzeNocive"; counts are per day.
CREATE TABLE "AnamnesiAbitudiniDiVita" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "IDTipoConsumoTabacco" INTEGER,
  "SigaretteGG" INTEGER,
  "SigariGG" INTEGER,
  "PipaGG" INTEGER,
  "DataInizioConsumoTabacco" DATE,
  "DataFineConsumoTabacco" DATE,
  "TabaccoTentatividismettere" INTEGER,
  "IDTipoConsumoCaffe" INTEGER,
  "CaffeGG" INTEGER,
  "DataInizioConsumoCaffe" DATE,
  "DataFineConsumoCaffe" DATE,
  "IDTipoConsumoVino" INTEGER,
  "BicchieriVinoGG" INTEGER,
  "DataInizioConsumoVino" DATE,
  "DataFineConsumoVino" DATE,
  "IDTipoConsumoBirra" INTEGER,
  "BicchieriBirraGG" INTEGER,
  "DataInizioConsumoBirra" DATE,
  "DataFineConsumoBirra" DATE,
  "IDTipoConsumoSuperalcolici" INTEGER,
  "BicchieriSuperalcoliciGG" INTEGER,
  "DataInizioConsumoSuperalcolici" DATE,
  "DataFineConsumoSuperalcolici" DATE,
  "FlagEtilismo" BOOLEAN NOT NULL DEFAULT 0,
  "EtilismoTentativiDiSmettere" INTEGER,
  "IDTipoAlimentazione" INTEGER,
  "IDQuantitativoPasto" INTEGER,
  "pastiGG" INTEGER,
  "IDTipoPasto" INTEGER
);
CREATE UNIQUE INDEX "AnamnesiAbitudiniDiVita_IDPaziente" ON "AnamnesiAbitudiniDiVita"("IDPaziente");

-- Drugs of abuse of a lifestyle record.
CREATE TABLE "AnamnesiAbitudinidiVitaStupefacenti" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDAnamnesi" INTEGER NOT NULL REFERENCES "AnamnesiAbitudiniDiVita"("ID") ON DELETE CASCADE,
  "IDStupefacente" INTEGER,
  "DataInizio" DATE,
  "DataFine" DATE,
  "NumeroTentatividiSmettere" INTEGER
);
CREATE INDEX "AnamnesiAbitudinidiVitaStupefacenti_IDAnamnesi" ON "AnamnesiAbitudinidiVitaStupefacenti"("IDAnamnesi");

-- General physiological history, one row a patient. The "ID..." columns of the six
-- choice lists are bit sets: entry k of the list is chosen when bit k-1 is set.
-- "ID" is added so that each row can be edited on its own.
CREATE TABLE "AnamnesiFisiologicaGenerale" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "IDAlvo" INTEGER DEFAULT 0,
  "NoteAlvo" TEXT,
  "IDIncontinenzaFecale" INTEGER DEFAULT 0,
  "NoteIncontinenzaFecale" TEXT,
  "IDDiuresi" INTEGER DEFAULT 0,
  "NoteDiuresi" TEXT,
  "IDIncontinenzaUrinaria" INTEGER DEFAULT 0,
  "NoteIncontinenzaUrinaria" TEXT,
  "IDDigestione" INTEGER DEFAULT 0,
  "NoteDigestione" TEXT,
  "IDSonno" INTEGER DEFAULT 0,
  "NoteSonno" TEXT,
  "IDGruppoSanguigno" INTEGER,
  "IDFattoreRH" INTEGER,
  "IDGruppoSanguignoPartner" INTEGER,
  "IDFattoreRHPartner" INTEGER,
  "AssociatoAVIS" BOOLEAN NOT NULL DEFAULT 0,
  "AssociatoAIDO" BOOLEAN NOT NULL DEFAULT 0,
  "NoteGruppoSanguigno" TEXT
);
CREATE UNIQUE INDEX "AnamnesiFisiologicaGenerale_IDPaziente" ON "AnamnesiFisiologicaGenerale"("IDPaziente");

-- Family history, one row a patient: father (suffix P) and mother (suffix M).
-- "ID" is added so that each row can be edited on its own.
CREATE TABLE "AnamnesiFamiliare" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "Note" TEXT,
  "ViventeP" BOOLEAN NOT NULL DEFAULT 0,
  "PesoP" REAL,
  "AltezzaP" INTEGER,
  "Id_Grado_istruzioneP" INTEGER,
  "Id_Gruppo_SanguignoP" INTEGER,
  "Id_Fattore_RHP" INTEGER,
  "ProfessioneP" VARCHAR(50),
  "ViventeM" BOOLEAN NOT NULL DEFAULT 0,
  "PesoM" REAL,
  "AltezzaM" INTEGER,
  "Id_Grado_istruzioneM" INTEGER,
  "Id_Gruppo_SanguignoM" INTEGER,
  "Id_Fattore_RHM" INTEGER,
  "ProfessioneM" VARCHAR(50)
);
CREATE UNIQUE INDEX "AnamnesiFamiliare_IDPaziente" ON "AnamnesiFamiliare"("IDPaziente");

-- Diseases among relatives: one row per patient and disease of
-- "ListaPatologieAnamnesiFamiliare", one tick per relative.
CREATE TABLE "AnamnesiFamiliarePatologie" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "IDPatologia" INTEGER NOT NULL,
  "Madre" BOOLEAN NOT NULL DEFAULT 0,
  "Padre" BOOLEAN NOT NULL DEFAULT 0,
  "Nonno_paterno" BOOLEAN NOT NULL DEFAULT 0,
  "Nonna_paterna" BOOLEAN NOT NULL DEFAULT 0,
  "Nonno_materno" BOOLEAN NOT NULL DEFAULT 0,
  "Nonna_materna" BOOLEAN NOT NULL DEFAULT 0,
  "Zii_paterni" BOOLEAN NOT NULL DEFAULT 0,
  "Zie_paterni" BOOLEAN NOT NULL DEFAULT 0,
  "Zii_materni" BOOLEAN NOT NULL DEFAULT 0,
  "Zie_materni" BOOLEAN NOT NULL DEFAULT 0,
  "Fratelli" BOOLEAN NOT NULL DEFAULT 0,
  "Sorelle" BOOLEAN NOT NULL DEFAULT 0,
  "Coniuge" BOOLEAN NOT NULL DEFAULT 0,
  "Figli" BOOLEAN NOT NULL DEFAULT 0,
  "Figlie" BOOLEAN NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX "AnamnesiFamiliarePatologie_Paziente_Patologia" ON "AnamnesiFamiliarePatologie"("IDPaziente", "IDPatologia");

-- Gynaecological and obstetric history, one row a patient; "IDCicloMestruale" is a
-- bit set over "ListaCicloMestruale". "ID" is added so that each row can be edited
-- on its own.
CREATE TABLE "AnamnesiGinecologicaOstetrica" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "EtaMenarca" INTEGER,
  "durataciclo" INTEGER,
  "IDContraccettivo" INTEGER,
  "NoteGinecologia" TEXT,
  "IDCicloMestruale" INTEGER DEFAULT 0,
  "EtaMenopausa" INTEGER,
  "IDTipoMenopausa" INTEGER,
  "NoteMenopausa" TEXT,
  "Gravidanzeatermine" INTEGER,
  "NumeroFigliMaschi" INTEGER,
  "NumeroFigliFemmine" INTEGER,
  "Gemellarita" BOOLEAN NOT NULL DEFAULT 0,
  "NumeroPrematurita" INTEGER,
  "NumeroAbortiSpontanei" INTEGER,
  "NumeroAbortiProvocati" INTEGER,
  "NoteGravidanza" TEXT
);
CREATE UNIQUE INDEX "AnamnesiGinecologicaOstetrica_IDPaziente" ON "AnamnesiGinecologicaOstetrica"("IDPaziente");

-- Visits with vital signs. "IDTipoVIsita": 0 surgery, 1 home visit.
-- "IDPeriodicitaVisita" (occupational edition: 0 preventive, 1 periodic) is read by
-- the record printout.
CREATE TABLE "Visite" (
  "IDVisita" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "DataVisita" DATE,
  "IDCodiceCIM" INTEGER DEFAULT 0,
  "IDTipoVIsita" INTEGER DEFAULT 0,
  "IDPeriodicitaVisita" INTEGER DEFAULT 0,
  "Sintomi" TEXT,
  "Peso" REAL,
  "Altezza" INTEGER,
  "PressioneArteriosaMin" INTEGER,
  "PressioneArteriosaMax" INTEGER,
  "IDBraccio" INTEGER DEFAULT 0,
  "IDPosizionePressione" INTEGER DEFAULT 0,
  "FrequenzaCardiaca" INTEGER,
  "IDRitmoCardiaco" INTEGER DEFAULT 1,
  "EsameObiettivo" TEXT,
  "Conclusioni" TEXT
);
CREATE INDEX "Visite_IDPaziente_Data" ON "Visite"("IDPaziente", "DataVisita");

-- Vaccinations: one row per patient and vaccine of "ListaVaccini".
-- "Stato": 0 not done, 1 in progress, 2 done.
CREATE TABLE "Vaccinazioni" (
  "IDVaccinazione" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "IDVaccino" INTEGER NOT NULL,
  "Stato" INTEGER DEFAULT 0,
  "DataEffettuata" DATE,
  "Note" TEXT
);
CREATE UNIQUE INDEX "Vaccinazioni_Paziente_Vaccino" ON "Vaccinazioni"("IDPaziente", "IDVaccino");

-- Administrations of a vaccination.
CREATE TABLE "Somministrazioni Vaccinazioni" (
  "IDSomministrazione" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDVaccinazione" INTEGER NOT NULL REFERENCES "Vaccinazioni"("IDVaccinazione") ON DELETE CASCADE,
  "IDNumeroDose" INTEGER,
  "NomeVaccino" VARCHAR(50),
  "DataSomministrazione" DATE,
  "DataPreparazione" DATE,
  "DataScadenza" DATE,
  "NumeroLotto" VARCHAR(15),
  "ReazioneLocale" BOOLEAN NOT NULL DEFAULT 0,
  "IDReazioneVaccinazione" INTEGER DEFAULT 0,
  "DataSuccessivaSomministrazione" DATE,
  "InserisciInScadenze" BOOLEAN NOT NULL DEFAULT 0,
  "Note" TEXT
);
CREATE INDEX "Somministrazioni Vaccinazioni_IDVaccinazione" ON "Somministrazioni Vaccinazioni"("IDVaccinazione");

-- A patient's deadlines; "IDRecordCollegato"/"TipoRecordCollegato" name the record
-- that generated one (1 = vaccine administration).
CREATE TABLE "Scadenze" (
  "IDScadenza" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "Data" DATE,
  "Descrizione" TEXT,
  "Rispettata" BOOLEAN NOT NULL DEFAULT 0,
  "IDRecordCollegato" INTEGER,
  "TipoRecordCollegato" INTEGER,
  "Segnala" BOOLEAN NOT NULL DEFAULT 0
);
CREATE INDEX "Scadenze_IDPaziente_Data" ON "Scadenze"("IDPaziente", "Data");
CREATE INDEX "Scadenze_IDRecordCollegato" ON "Scadenze"("IDRecordCollegato");

-- Prescriptions and therapies. "IDFarmaco" is "Farmaci"."CodiceProdotto" (0 when
-- prescribed by active principle only), "CodicePA" is "Principi Attivi"."Codice"
-- (0 when by product only), "IDEsenzione" -1 means no exemption.
CREATE TABLE "Terapie" (
  "IDTerapia" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "DataInizio" DATE,
  "IDFarmaco" INTEGER DEFAULT 0,
  "CodicePA" INTEGER DEFAULT 0,
  "ModalitaPrescrizione" INTEGER DEFAULT 0,
  "Posologia" VARCHAR(50),
  "NConfezioni" INTEGER,
  "Continuativa" BOOLEAN NOT NULL DEFAULT 0,
  "nGiorni" INTEGER,
  "IDCodiceCIM" INTEGER DEFAULT 0,
  "Diagnosi" TEXT,
  "TestoAggiuntivo" TEXT,
  "RicettarioSSN" BOOLEAN NOT NULL DEFAULT 0,
  "TipologiaPrescrizione" INTEGER DEFAULT 0,
  "TipoRicetta" VARCHAR(2),
  "IDEsenzione" INTEGER DEFAULT -1,
  "EsenzionePerReddito" BOOLEAN NOT NULL DEFAULT 0,
  "ClasseSelezionata" VARCHAR(1),
  "IndiceNota" INTEGER DEFAULT 1,
  "DaStampare" BOOLEAN NOT NULL DEFAULT 0,
  "InserimentoTerapie" BOOLEAN NOT NULL DEFAULT 0
);
CREATE INDEX "Terapie_IDPaziente_DataInizio" ON "Terapie"("IDPaziente", "DataInizio");

-- Free-text prescriptions.
CREATE TABLE "RicetteLibere" (
  "IDRicetta" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "Data" DATE,
  "TestoLibero" TEXT,
  "NConfezioni" INTEGER,
  "RicettarioSSN" BOOLEAN NOT NULL DEFAULT 0,
  "TipologiaPrescrizione" INTEGER DEFAULT 0,
  "PrioritaRicetta" INTEGER DEFAULT 0,
  "TipoRicetta" VARCHAR(2),
  "IDEsenzione" INTEGER DEFAULT -1,
  "EsenzionePerReddito" BOOLEAN NOT NULL DEFAULT 0
);
CREATE INDEX "RicetteLibere_IDPaziente_Data" ON "RicetteLibere"("IDPaziente", "Data");

-- A patient's exemptions ("IDEsenzione" = "ListaEsenzioni"."IDEsenzione").
CREATE TABLE "Esenzioni" (
  "IDRecord" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "IDEsenzione" INTEGER,
  "CodiceAssegnato" VARCHAR(6),
  "Numero" INTEGER,
  "Limitata" BOOLEAN NOT NULL DEFAULT 0,
  "DataScadenza" DATE,
  "IDCodiceCIM" INTEGER DEFAULT 0
);
CREATE INDEX "Esenzioni_IDPaziente" ON "Esenzioni"("IDPaziente");

-- Services catalogue. "CodicePrestazione" is the key every other table uses; "ID"
-- only identifies the row. "Tariffa" in ten-thousandths of a euro.
CREATE TABLE "Prestazioni" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "CodicePrestazione" INTEGER NOT NULL,
  "Descrizione" VARCHAR(50),
  "Abbreviazione" VARCHAR(50),
  "CodiceNom96" VARCHAR(19),
  "BrancaSiss" INTEGER DEFAULT 0,
  "Tariffa" BIGINT,
  "Concedibile" BOOLEAN NOT NULL DEFAULT 0,
  "IDNota" INTEGER,
  "IDCategoria" INTEGER,
  "TipoPrestazione" VARCHAR(1),
  "TipoValore" VARCHAR(1),
  "IDUDM" INTEGER,
  "IDGruppoEnumerativo" INTEGER,
  "Selezionato" BOOLEAN NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX "Prestazioni_CodicePrestazione" ON "Prestazioni"("CodicePrestazione");
CREATE INDEX "Prestazioni_Descrizione" ON "Prestazioni"("Descrizione");
CREATE INDEX "Prestazioni_BrancaSiss" ON "Prestazioni"("BrancaSiss");

-- Specialist branches; 0 is the laboratory, 99 stands for all branches.
CREATE TABLE "Branche" (
  "CodiceBrancaSiss" INTEGER NOT NULL PRIMARY KEY,
  "Descrizione" VARCHAR(255)
);

-- Prescribing notes of the services.
CREATE TABLE "Note Erogabilita" (
  "IDNota" INTEGER PRIMARY KEY AUTOINCREMENT,
  "CodiceNota" VARCHAR(50),
  "Descrizione" TEXT,
  "DescrizioneBreve" VARCHAR(255)
);

-- Named groups of services (by pathology or by symptom) and their members.
CREATE TABLE "Gruppi di Prestazioni" (
  "IDGruppo" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(255),
  "IDTipoGruppo" INTEGER DEFAULT 1
);

CREATE TABLE "Associazione Gruppi Prestazioni" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDGruppo" INTEGER NOT NULL,
  "CodicePrestazione" INTEGER NOT NULL
);
CREATE INDEX "Associazione Gruppi Prestazioni_IDGruppo" ON "Associazione Gruppi Prestazioni"("IDGruppo");

-- Sub-exams of a composite service.
CREATE TABLE "Prestazioni Composte-Singole" (
  "IDAssociazione" INTEGER PRIMARY KEY AUTOINCREMENT,
  "CodiceComposta" INTEGER NOT NULL,
  "CodiceSingola" INTEGER NOT NULL
);
CREATE INDEX "Prestazioni Composte-Singole_CodiceComposta" ON "Prestazioni Composte-Singole"("CodiceComposta");

-- Reference values of a laboratory service by sex ("M", "F", "E" both) and age band.
CREATE TABLE "Valori di Riferimento" (
  "IDValore" INTEGER PRIMARY KEY AUTOINCREMENT,
  "CodicePrestazione" INTEGER NOT NULL,
  "Sesso" VARCHAR(2),
  "IDClasseEta" INTEGER,
  "EtaMin" INTEGER,
  "EtaMax" INTEGER,
  "ValoreMin" REAL,
  "ValoreMax" REAL,
  "TipoIntervallo" VARCHAR(1),
  "IDValoreEnumerativo" INTEGER DEFAULT 0,
  "ValoreAltro" VARCHAR(50)
);
CREATE INDEX "Valori di Riferimento_CodicePrestazione" ON "Valori di Riferimento"("CodicePrestazione");

-- Test requests. "RichiestaFittizia" marks the hidden requests that carry results
-- entered without a request.
CREATE TABLE "Richieste ed Accertamenti" (
  "IDRichiesta" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "Data" DATETIME,
  "IDCodiceCIM" INTEGER DEFAULT 0,
  "NPrestazioni" INTEGER DEFAULT 1,
  "RicettarioSSN" BOOLEAN NOT NULL DEFAULT 0,
  "TipologiaPrescrizione" INTEGER DEFAULT 0,
  "PrioritaRicetta" INTEGER DEFAULT 0,
  "TipoRicetta" VARCHAR(2),
  "EsenzionePerReddito" BOOLEAN NOT NULL DEFAULT 0,
  "Diagnosi" TEXT,
  "TestoAggiuntivo" TEXT,
  "DaStampare" BOOLEAN NOT NULL DEFAULT 0,
  "InserimentoEsiti" BOOLEAN NOT NULL DEFAULT 0,
  "RichiestaFittizia" BOOLEAN NOT NULL DEFAULT 0,
  "IDSedeDelCorpo" INTEGER DEFAULT 0
);
CREATE INDEX "Richieste ed Accertamenti_IDPaziente_Data" ON "Richieste ed Accertamenti"("IDPaziente", "Data");

-- Services of a request; they go with their request. "IDEsenzione" -1 means none.
-- "ID" is added so that each row can be edited on its own.
CREATE TABLE "Prestazioni per Richiesta" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDRichiesta" INTEGER NOT NULL REFERENCES "Richieste ed Accertamenti"("IDRichiesta") ON DELETE CASCADE,
  "CodicePrestazione" INTEGER NOT NULL,
  "IDEsenzione" INTEGER DEFAULT -1,
  "Aggiornato" BOOLEAN NOT NULL DEFAULT 0
);
CREATE INDEX "Prestazioni per Richiesta_IDRichiesta" ON "Prestazioni per Richiesta"("IDRichiesta");

-- Which exemption covers which service. "ID" is added so that each row can be
-- edited on its own.
CREATE TABLE "Associazioni Esenzioni-Prestazioni" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDEsenzione" INTEGER NOT NULL,
  "CodicePrestazione" INTEGER NOT NULL,
  "RegistrazionePersonale" BOOLEAN NOT NULL DEFAULT 0
);
CREATE INDEX "Associazioni Esenzioni-Prestazioni_Coppia" ON "Associazioni Esenzioni-Prestazioni"("IDEsenzione", "CodicePrestazione");
CREATE INDEX "Associazioni Esenzioni-Prestazioni_CodicePrestazione" ON "Associazioni Esenzioni-Prestazioni"("CodicePrestazione");

-- Results. A result stays with its patient even when its request is deleted.
CREATE TABLE "Esiti Generici" (
  "IDEsitoGen" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDRichiesta" INTEGER,
  "CodicePrestazione" INTEGER NOT NULL,
  "DataPrescrizione" DATETIME,
  "DataEsito" DATETIME,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "EsitoNormale" BOOLEAN NOT NULL DEFAULT 0,
  "DataEsecuzione" DATETIME
);
CREATE INDEX "Esiti Generici_IDPaziente_DataEsito" ON "Esiti Generici"("IDPaziente", "DataEsito");
CREATE INDEX "Esiti Generici_IDRichiesta" ON "Esiti Generici"("IDRichiesta");

-- Values of a result: one row, or one per sub-exam of a composite.
CREATE TABLE "Esiti Laboratorio" (
  "IDEsitoLab" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDEsitoGen" INTEGER NOT NULL REFERENCES "Esiti Generici"("IDEsitoGen") ON DELETE CASCADE,
  "CodicePrestazione" INTEGER NOT NULL,
  "ValoreNumerico" REAL,
  "IDValoreEnumerativo" INTEGER,
  "ValoreAltro" VARCHAR(50)
);
CREATE INDEX "Esiti Laboratorio_IDEsitoGen" ON "Esiti Laboratorio"("IDEsitoGen");
CREATE INDEX "Esiti Laboratorio_CodicePrestazione" ON "Esiti Laboratorio"("CodicePrestazione");

-- Pictures, sounds and videos of a result ("TipoMM" "I", "A", "V"). The program
-- numbers the elements itself (their files are named after the number).
CREATE TABLE "Esiti Multimediali" (
  "IDEsitoMM" INTEGER NOT NULL PRIMARY KEY,
  "IDEsitoGen" INTEGER NOT NULL REFERENCES "Esiti Generici"("IDEsitoGen") ON DELETE CASCADE,
  "TipoMM" VARCHAR(1),
  "Descrizione" VARCHAR(255)
);
CREATE INDEX "Esiti Multimediali_IDEsitoGen" ON "Esiti Multimediali"("IDEsitoGen");

-- INAIL certificates. "Tipo": 0 first, 1 continuation, 2 final; "TipoStampa": 0
-- official form, 1 personal pad.
CREATE TABLE "Certificati INAIL" (
  "IDCertificato" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "Tipo" INTEGER DEFAULT 0,
  "TipoStampa" INTEGER DEFAULT 0,
  "DataRilascio" DATE,
  "IDCittaRilascio" INTEGER DEFAULT 0,
  "DataAbbandono" DATE,
  "OraAbbandono" INTEGER,
  "Postumi" TEXT,
  "EsameObiettivo" TEXT,
  "Referti" TEXT,
  "GiorniPrognosi" INTEGER,
  "DataRipresa" DATE,
  "PericoloDiVita" BOOLEAN NOT NULL DEFAULT 0,
  "PresuntaInvalidita" BOOLEAN NOT NULL DEFAULT 0,
  "Osservazioni" TEXT,
  "Ricovero" BOOLEAN NOT NULL DEFAULT 0,
  "RicoveroPresso" VARCHAR(255),
  "EsamiSpecialistici" TEXT
);
CREATE INDEX "Certificati INAIL_IDPaziente" ON "Certificati INAIL"("IDPaziente");

-- INPS certificates. "Tipo": 0 start, 1 continuation, 2 relapse.
-- "IDCodiceNosocologico" (spelled so) is "Codici Nosologici"."IDCodiceNosologico".
CREATE TABLE "Certificati INPS" (
  "IDCertificato" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDPaziente" INTEGER NOT NULL REFERENCES "Anagrafica"("IDPaziente") ON DELETE CASCADE,
  "DataPrognosi" DATE,
  "DataInizioMalattia" DATE,
  "DataRilascio" DATE,
  "Tipo" INTEGER DEFAULT 0,
  "Turno" BOOLEAN NOT NULL DEFAULT 0,
  "TipoStampa" INTEGER DEFAULT 0,
  "IDCodiceNosocologico" INTEGER,
  "Diagnosi" TEXT
);
CREATE INDEX "Certificati INPS_IDPaziente" ON "Certificati INPS"("IDPaziente");

-- Appointment book. "IDPaziente" is -1 for a name typed freely, so it carries no
-- foreign key; deleting a patient deletes the appointments explicitly.
-- "AvvertiInDataPosposta" is 0 when no reminder was postponed.
CREATE TABLE "Appuntamenti" (
  "IDAppuntamento" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Inizio" DATETIME,
  "Fine" DATETIME,
  "Titolo" VARCHAR(50),
  "Testo" VARCHAR(50),
  "IDRisorsa" INTEGER,
  "IDMedico" INTEGER,
  "IDTipoAppuntamento" INTEGER,
  "IDPaziente" INTEGER DEFAULT -1,
  "Promemoria" BOOLEAN NOT NULL DEFAULT 0,
  "AvvertiInData" DATETIME,
  "Flash" BOOLEAN NOT NULL DEFAULT 0,
  "AvvertiInDataPosposta" DATETIME
);
CREATE INDEX "Appuntamenti_Inizio" ON "Appuntamenti"("Inizio");
CREATE INDEX "Appuntamenti_IDMedico_Inizio" ON "Appuntamenti"("IDMedico", "Inizio");
CREATE INDEX "Appuntamenti_IDPaziente" ON "Appuntamenti"("IDPaziente");
CREATE INDEX "Appuntamenti_Promemoria" ON "Appuntamenti"("Promemoria", "AvvertiInData");

-- Rooms and other resources of the appointment book.
CREATE TABLE "RisorseAppuntamenti" (
  "IDRisorsa" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Nome" VARCHAR(50),
  "IDMedicoAssociato" INTEGER
);

-- Invoices. "IDMedico" is 0 with centralised invoicing; "IDPazienteCorrelato" is 0
-- for another party, so neither carries a foreign key. Amounts in ten-thousandths
-- of a euro, rates in percent.
CREATE TABLE "Fatture" (
  "IDFattura" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Numero" INTEGER,
  "Data" DATE,
  "IDMedico" INTEGER DEFAULT 0,
  "RagioneSociale" VARCHAR(255),
  "Indirizzo" VARCHAR(255),
  "NumeroCivico" VARCHAR(10),
  "CAP" VARCHAR(6),
  "IDComune" INTEGER DEFAULT 0,
  "CodiceFiscale" VARCHAR(30),
  "PartitaIVACF" VARCHAR(30),
  "IDPazienteCorrelato" INTEGER DEFAULT 0,
  "ImportoTotale" BIGINT,
  "IVA" INTEGER DEFAULT 0,
  "RitenutaAcc" INTEGER DEFAULT 0,
  "EsenteIVA" BOOLEAN NOT NULL DEFAULT 0,
  "BolloEsenteIVA" BOOLEAN NOT NULL DEFAULT 0
);
CREATE INDEX "Fatture_IDMedico_Data" ON "Fatture"("IDMedico", "Data");

-- Lines of an invoice; they go with their invoice. "TipoVoce": 0 service
-- ("CodicePrestazione" = "Prestazioni"."CodicePrestazione"), 1 personal item
-- ("CodicePrestazione" = "Voci Personali"."IDVocePersonale"), 2 free line.
CREATE TABLE "Voci in Fattura" (
  "IDVoceFattura" INTEGER PRIMARY KEY AUTOINCREMENT,
  "IDFattura" INTEGER NOT NULL REFERENCES "Fatture"("IDFattura") ON DELETE CASCADE,
  "TipoVoce" INTEGER DEFAULT 0,
  "CodicePrestazione" INTEGER DEFAULT 0,
  "DescrizioneLibera" VARCHAR(100),
  "ImportoLibero" BIGINT,
  "Quantita" INTEGER DEFAULT 1
);
CREATE INDEX "Voci in Fattura_IDFattura" ON "Voci in Fattura"("IDFattura");

-- The doctor's own priced items; a free invoice line (up to 100 characters) may be
-- saved here.
CREATE TABLE "Voci Personali" (
  "IDVocePersonale" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Descrizione" VARCHAR(100),
  "Tariffa" BIGINT
);
