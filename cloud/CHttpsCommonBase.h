#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

// Text parts of a multipart upload, sent in this order after the file part.
using UploadFields = std::vector<std::pair<std::string, std::string>>;

// The transport of the cloud client: the three form senders, the multipart upload with its
// response buffer and the file scrambler. Every request family derives from nothing and calls
// these; CHttpsCommon gathers them all.
class CHttpsCommonBase {
public:
    CHttpsCommonBase();
    virtual ~CHttpsCommonBase();
    CHttpsCommonBase(const CHttpsCommonBase&) = delete;
    CHttpsCommonBase& operator=(const CHttpsCommonBase&) = delete;

    // The generic form sender: posts body to url with the cloud headers and the access token and
    // returns the decoded answer as UTF-8 JSON text, or a client-made answer when the transfer
    // failed; the empty text for a scheme other than http/https. smsSid, when not empty, goes
    // with this one request as the cookie "sid".
    static std::string GetYantoroAPIData(const QString& url, const QString& body,
                                         const std::string& smsSid = {});
    // The session-probe sender: like the generic one, but every transport failure gives the
    // empty text, and it always logs its start and end.
    static std::string GetYantoroAPIData_Pro(const QString& url, const QString& body);
    // The data-push sender, to the organisation's own endpoint: plain UTF-8 JSON answers (at most
    // kMaxPushAnswerBytes), never the access token or a cookie; empty text on any failure.
    static std::string GetPushAPIData(const QString& url, const QString& body);
    static constexpr size_t kMaxPushAnswerBytes = 1 << 20;

    // Posts the file at filePath as the part "file" followed by the text parts, with one extra
    // header line, and collects the answer in client's response buffer. Returns the answer's byte
    // count, -1 when the transfer failed or the URL was refused, 0 when no transfer could be made.
    static int Http_file_upload(const std::string& url, CHttpsCommonBase& client, const QString& filePath,
                                const std::string& headerLine, const UploadFields& fields);
    // The upload's write callback: appends to the client's buffer; 0 stops the transfer.
    static size_t WriteResponseData(char* data, size_t size, size_t count, void* client);

    // XORs every byte of source with the scrambler byte into destination (the same routine undoes
    // it; source and destination may be one file). 0 on success; -1 for a missing or empty source
    // or a destination that cannot be written, which is then left as it was.
    static int ScrambleFile(const QString& source, const QString& destination);

    // The header line of the uploads: "accessToken:" and the plain Base64 of the token.
    static std::string UploadTokenHeader();

    // The last upload's answer: its bytes followed by a zero byte the size does not count.
    const char* ResponseData() const { return m_response.c_str(); }
    size_t ResponseSize() const { return m_response.size(); }
    std::string Response() const { return m_response; }

private:
    std::string m_response;
};
