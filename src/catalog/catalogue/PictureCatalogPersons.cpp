/*
 * Keeps persons, stored as FOLDER_INFO rows of kind 3, in step with the person caches, the face
 * list and the windows. Adding and deleting run in a transaction and leave caches and windows to a
 * callback after the commit, so a failure shows nowhere. LoadPersons fills the caches from the
 * tables as a whole.
 */
#include "CacheEditor.h"
#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "FaceList.h"
#include "PictureCatalog.h"

int CPictureCatalog::AddPerson(PersonRecord& person)
{
    try {
        CCatalogTransaction transaction(*this);
        // The check shares the transaction with the insert. Returning here leaves it uncommitted,
        // with nothing written.
        if (TableRowCount(u"select F_ID from FOLDER_INFO where F_KIND = 3 and F_NAME = ?", {person.name}) > 0)
            return kNodeNameTaken;
        Execute(u"Insert into FOLDER_INFO (F_KIND,F_NAME,F_PICLIST,F_DES) values (3,?,'',?)",
            {person.name, person.description});
        // The new id goes into a copy; the caller's record receives it only after the commit, so
        // it stays unchanged on failure.
        PersonRecord added = person;
        added.personId = static_cast<int>(LastInsertRowId());
        AfterCommit([added] {
            CCacheEditor().AddPerson(added);
            if (ICatalogThumbnailPanel* panel = GetCatalogThumbnailPanel())
                panel->NotifyPersonAdded(added);
        });
        transaction.Commit();
        person.personId = added.personId;
        return kNodeAdded;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// Answers from the cache alone, without a query; AddPerson checks the table itself before it
// inserts.
int CPictureCatalog::PersonNameExists(const PersonRecord& person)
{
    CCacheReadLock lock;
    return g_personIdByName.contains(person.name) ? kNodeNameTaken : 0;
}

// The faces stay, unnamed. The web service hears of it once the person is gone here, and only of a person it
// knows (one with a web id).
int CPictureCatalog::DeletePerson(const PersonRecord& person)
{
    ICatalogMainWindow* mainWindow = GetCatalogMainWindow();
    const bool loggedIn = mainWindow && mainWindow->IsLoggedIn();
    try {
        CCatalogTransaction transaction(*this);
        // The web id must be read before the row that holds it is deleted. Without a login it is
        // 0, and the web service is not called.
        const int webId
            = loggedIn ? TableInt(u"Select F_GID from FOLDER_INFO where F_NAME = ? and F_KIND = 3", {person.name}) : 0;
        Execute(u"Delete from FOLDER_INFO where F_ID = ?", {person.personId});
        // PER_ID 0 marks a face without a name; the relation row itself remains.
        Execute(u"Update PIC_PER_RELATION set PER_ID = 0 where PER_ID = ?", {person.personId});
        AfterCommit([personId = person.personId, webId] {
            CCacheEditor().RemovePerson(personId);
            UnnamePersonInFaceList(personId);
            if (webId > 0)
                if (ICatalogMainWindow* window = GetCatalogMainWindow())
                    window->DeleteFaceNameOnWebService(webId);
        });
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

void CPictureCatalog::LoadPersons()
{
    try {
        std::vector<PersonRecord> persons;
        for (CSQLite3Cursor rows
             = QueryText(u"Select F_ID,F_NAME,F_DES from FOLDER_INFO where F_KIND = 3 order by F_NAME");
             !rows.AtEnd(); rows.Step())
            persons.push_back({rows.FieldInt(0), rows.FieldString(1), rows.FieldString(2), 0});
        // Counting waits until the list is complete, so no count query runs while the person
        // cursor is open.
        for (PersonRecord& person : persons)
            person.pictureCount = CountPersonPictures(person.personId);
        // The caches are replaced only once every person and count has been read; an error before
        // this keeps the old content.
        CCacheEditor().ReplacePersons(persons);
    } catch (const CSQLite3Exception&) {
        // The person caches stay as they were.
    }
}

int CPictureCatalog::UpdatePersonDescription(const PersonRecord& person)
{
    try {
        Execute(
            u"Update FOLDER_INFO set F_DES =? where F_KIND = 3 AND F_ID = ?", {person.description, person.personId});
        // Reached only if the update did not throw. This change is made at once, not through
        // AfterCommit.
        CCacheEditor().SetPersonDescription(person.personId, person.description);
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}
